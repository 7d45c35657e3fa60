#pragma once
// The Video track's commands: where its picture starts, whether pictures are decoded at all (the
// edit-state flag "video.offline" marks the setting off), and the list of the session's movies.
#include <expected>

#include "tessaphon/engine/core/command_error.hpp"
#include "tessaphon/engine/core/json_value.hpp"

namespace tessaphon::engine {

class Engine;

// {track?, at}: every clip of the Video track's active playlist moves by the distance that puts
// its earliest video clip at `at` (never before 0). {"track", "start", "moved_by"}.
std::expected<Json, CommandError> video_offset_command(Engine& engine, const Json& params);
// {value?}: sets, or else toggles, the Video Track Online setting. {"value": online now}.
std::expected<Json, CommandError> video_online_command(Engine& engine, const Json& params);
// {}: {"videos": one entry per movie with its details, clip count, `file_found` and `offline`,
// "online"}. Changes nothing.
std::expected<Json, CommandError> video_list_command(Engine& engine, const Json& params);

}  // namespace tessaphon::engine

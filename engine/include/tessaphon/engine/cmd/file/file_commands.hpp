#pragma once
// The import, export, score and clip-group commands of the file family.
#include <expected>

#include "tessaphon/engine/core/command_error.hpp"
#include "tessaphon/engine/core/json_value.hpp"

namespace tessaphon::engine {

class Engine;

std::expected<Json, CommandError> file_import_audio_command(Engine& engine, const Json& params);
std::expected<Json, CommandError> file_import_midi_command(Engine& engine, const Json& params);
std::expected<Json, CommandError> file_import_video_command(Engine& engine, const Json& params);

std::expected<Json, CommandError> file_export_midi_command(Engine& engine, const Json& params);
std::expected<Json, CommandError> file_export_session_text_command(Engine& engine, const Json& params);
std::expected<Json, CommandError> file_export_clips_command(Engine& engine, const Json& params);
std::expected<Json, CommandError> file_export_selected_tracks_command(Engine& engine, const Json& params);

std::expected<Json, CommandError> file_export_musicxml_command(Engine& engine, const Json& params);
std::expected<Json, CommandError> file_send_musicxml_command(Engine& engine, const Json& params);
std::expected<Json, CommandError> file_print_score_command(Engine& engine, const Json& params);
std::expected<Json, CommandError> file_score_setup_command(Engine& engine, const Json& params);

std::expected<Json, CommandError> file_export_clip_groups_command(Engine& engine, const Json& params);
std::expected<Json, CommandError> file_import_clip_groups_command(Engine& engine, const Json& params);

}  // namespace tessaphon::engine

#pragma once
// Copy or Move Selection to: the part of each track's main playlist inside the range goes to the
// track's target playlist, a new playlist or a duplicate of the main playlist, in the same place.
// A move also clears the range on the main playlist, leaving locked clips there. Answers
// {"tracks": [{"track", "playlist"}]} for the audio, MIDI, instrument and video tracks handled.
#include <expected>

#include "tessaphon/engine/core/command_error.hpp"
#include "tessaphon/engine/core/json_value.hpp"

namespace tessaphon::engine {

class Engine;

std::expected<Json, CommandError> edit_copy_to_target_playlist_command(Engine& engine, const Json& args);
std::expected<Json, CommandError> edit_copy_to_duplicate_playlist_command(Engine& engine, const Json& args);
std::expected<Json, CommandError> edit_move_to_target_playlist_command(Engine& engine, const Json& args);
std::expected<Json, CommandError> edit_move_to_new_playlist_command(Engine& engine, const Json& args);
std::expected<Json, CommandError> edit_move_to_duplicate_playlist_command(Engine& engine, const Json& args);

}  // namespace tessaphon::engine

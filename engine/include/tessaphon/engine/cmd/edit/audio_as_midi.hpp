#pragma once
// Copying sung or played audio as MIDI: the track's audio over the range is pitch-tracked and the
// notes go onto the clipboard as one MIDI clip, ready to paste at the range's start.
#include <expected>

#include "tessaphon/engine/core/command_error.hpp"
#include "tessaphon/engine/core/json_value.hpp"

namespace tessaphon::engine {

class Engine;

std::expected<Json, CommandError> edit_copy_audio_as_midi_command(Engine& engine, const Json& params);

}  // namespace tessaphon::engine

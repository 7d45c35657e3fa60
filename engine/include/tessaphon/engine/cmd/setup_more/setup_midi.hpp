#pragma once
// Click and count-off, and the session's MIDI setup: the input filter, the enabled input
// devices, the studio's devices, the beat clock and transcription. Each command applies the
// arguments it recognises and answers with the whole current state of its settings.
#include <string>
#include <string_view>

#include "tessaphon/engine/cmd/setup_more/setup_more_commands.hpp"

namespace tessaphon::engine {

// A MIDI device name as it appears in its key: "=" and control characters dropped, at most 64
// characters kept, then trimmed.
std::string clean_midi_device_name(std::string_view name);

SetupOutcome setup_click_countoff_command(Engine& engine, const Json& params);
SetupOutcome setup_midi_input_filter_command(Engine& engine, const Json& params);
SetupOutcome setup_midi_input_devices_command(Engine& engine, const Json& params);
SetupOutcome setup_midi_studio_command(Engine& engine, const Json& params);
SetupOutcome setup_midi_beat_clock_command(Engine& engine, const Json& params);
SetupOutcome setup_transcription_settings_command(Engine& engine, const Json& params);

}  // namespace tessaphon::engine

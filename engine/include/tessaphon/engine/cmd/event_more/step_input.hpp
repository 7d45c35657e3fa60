#pragma once
// Step input: a chord or a rest of one note length written at the insertion point of a MIDI or
// instrument track, into the MIDI clip there (made or lengthened as needed), moving the
// insertion point on. With it, the two argument readers the other MIDI commands share.
#include <cstdint>
#include <expected>
#include <string_view>

#include "tessaphon/engine/cmd/event_more/event_more_commands.hpp"

namespace tessaphon::engine {

// A note length in ticks: a note-value text ("1/8", "1/4t", "bar", trimmed, case-sensitive), an
// integer clamped to 1..61440; the default (clamped likewise for a fraction) otherwise.
std::int64_t parse_note_ticks(const Json* value, std::int64_t fallback);

// The `track` argument when it names a MIDI or instrument track, else the first such track of
// the selection; the refusals name `command`.
std::expected<std::uint64_t, CommandError> resolve_midi_track(const Engine& engine, std::string_view command,
                                                              const Json& params);

EventMoreOutcome event_step_input_command(Engine& engine, const Json& params);

}  // namespace tessaphon::engine

#pragma once
// Operations on every note of whole MIDI clips (quantize, transpose, velocity, duration,
// duplicates), adding one note, and the all-notes-off request.
#include <cstdint>
#include <string_view>

#include "tessaphon/engine/cmd/event/event_commands.hpp"
#include "tessaphon/midi/sequence.hpp"
#include "tessaphon/tssn/session.hpp"

namespace tessaphon::engine {

// The sequence of the MIDI clip `id`: the first clip with that id in the active playlists of the
// tracks in session order; none when it is missing or holds no MIDI.
midi::Sequence* find_midi_sequence(tssn::Session& session, std::uint64_t id);

// The quantize grid in ticks a `grid` argument names: a note-value text ("1/8", "1/4t", "bar"),
// a non-negative integer clamped to 1..15360 (a negative one gives 1); 240 otherwise.
std::int64_t quantize_grid_ticks(const Json* grid);

EventOutcome event_quantize_command(Engine& engine, const Json& params);
EventOutcome event_transpose_command(Engine& engine, const Json& params);
EventOutcome event_change_velocity_command(Engine& engine, const Json& params);
EventOutcome event_change_duration_command(Engine& engine, const Json& params);
EventOutcome event_remove_duplicate_notes_command(Engine& engine, const Json& params);
EventOutcome event_all_notes_off_command(Engine& engine, const Json& params);
EventOutcome event_midi_note_command(Engine& engine, const Json& params);

}  // namespace tessaphon::engine

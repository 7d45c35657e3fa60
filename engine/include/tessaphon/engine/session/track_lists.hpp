#pragma once
// Track lists for moves, exports, MIDI and the zoom toggle, and the insert slots a bypass command
// touches. Each reads the session and gives a fresh list; references point into that session.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tessaphon/tssn/mixer.hpp"
#include "tessaphon/tssn/session.hpp"

namespace tessaphon::engine {

// Every track, or with `only_visible` the visible ones: not hidden, and every folder above it
// (followed at most 64 steps) open; a track still inside open folders after 64 steps is not.
std::vector<const tssn::Track*> visible_tracks(const tssn::Session& session, bool only_visible);
// MIDI and instrument tracks; with a list of ids, only those listed (an empty list gives none).
std::vector<const tssn::Track*> midi_tracks(const tssn::Session& session,
                                            std::optional<std::span<const std::uint64_t>> requested);
// The selected tracks in session order, each once.
std::vector<const tssn::Track*> selected_tracks_in_order(const tssn::Session& session);
// (id, copy of the input) of the MIDI and instrument tracks that are record-armed and active:
// where incoming MIDI goes.
std::vector<std::pair<std::uint64_t, tssn::OutputTarget>> record_armed_midi_inputs(const tssn::Session& session);
// (id, height) of the listed tracks that are not hidden, in session order.
std::vector<std::pair<std::uint64_t, tssn::TrackHeight>> track_heights(const tssn::Session& session,
                                                                       std::span<const std::uint64_t> ids);
// (id, name) of the audio, MIDI and instrument tracks that are neither inactive nor muted.
std::vector<std::pair<std::uint64_t, std::string>> stem_tracks(const tssn::Session& session);
// The position of the first track with each id, in the ids' order; unknown ids are skipped.
std::vector<std::size_t> track_indices(const tssn::Session& session, std::span<const std::uint64_t> ids);

// The category of a built-in plug-in (0 EQ, 1 dynamics, 2 pitch, 3 reverb, 4 delay, 5 modulation,
// 6 harmonic, 7 dither, 8 instruments, 9 other); 255 for any other identifier.
std::uint8_t builtin_category(std::string_view plugin);

// The occupied slots, ascending, for which `pick(slot index, builtin_category of its plug-in)`
// answers yes.
template <class Pick>
std::vector<std::size_t> insert_slots_matching(std::span<const std::optional<tssn::Insert>> slots, Pick&& pick) {
  std::vector<std::size_t> matching;
  for (std::size_t slot = 0; slot < slots.size(); ++slot) {
    if (slots[slot] && pick(slot, builtin_category(slots[slot]->plugin))) matching.push_back(slot);
  }
  return matching;
}

}  // namespace tessaphon::engine

#pragma once
// Live MIDI input into the render cycle: events of the input queue become the render state's
// pending events for the mix, and, while recording, entries of the record queue placed on the
// timeline; source resets release held notes on both paths.
#include <cstdint>
#include <optional>
#include <utility>

namespace tessaphon::playback {

struct RenderState;

struct MidiTransportView {
  std::optional<std::pair<std::uint64_t, std::uint64_t>> loop;
  std::int64_t record_stop_bound = 0;  // microseconds; the largest value when none
  std::uint64_t position = 0;
  bool capture = false;
  bool rec_active = false;
  bool playing = false;
  bool start_flag = false;
  bool stop_present = false;
};

// The word of a loop pass in the record queue.
inline constexpr std::uint32_t kLoopPassMarker = 0xFFFE0000u;

// Does nothing without a MIDI record. `need` is the session-rate frames this call consumes.
void midi_step(RenderState& state, std::uint64_t need, const MidiTransportView& view, double previous_speed);

}  // namespace tessaphon::playback

#pragma once
// Driving an instrument from the MIDI clips of its track and from live input.
#include <cstdint>
#include <optional>

#include "tessaphon/mix/track_runtime.hpp"

namespace tessaphon::mix {

// Sends the note starts and ends and the controllers of the track's MIDI clips that fall within
// the cycle, sample-accurately; `chase` first sends each controller's last value before `start`.
void play_clip_midi(const tssn::Session& session, const tssn::Track& track, std::int64_t start, std::uint64_t frames,
                    TrackRuntime& runtime, bool chase);

// Ends clip notes at the stop of the transport and releases the sustain pedal.
void stop_clip_midi(TrackRuntime& runtime, bool release_sustain);

// Passes the cycle's live events of the track's input channel (all when none is selected) to the
// instrument, on channel 1, and keeps the held live notes.
void route_live_midi(TrackRuntime& runtime, const CycleInputs& inputs, std::optional<std::uint8_t> channel);

// Ends every note live input holds; true when there was one.
bool release_live_notes(TrackRuntime& runtime);

}  // namespace tessaphon::mix

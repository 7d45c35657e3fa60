#pragma once
// Driving an instrument from the MIDI clips of its track and from live input.
#include <bitset>
#include <cstdint>
#include <map>
#include <string>
#include <optional>

#include "tessaphon/mix/track_runtime.hpp"

namespace tessaphon::mix {

// The track's MIDI offset in samples ("midi.offset.<id>"); a positive offset plays later.
std::int64_t midi_track_offset(const std::map<std::string, double, std::less<>>& values, std::uint64_t track);

// Sends the note starts and ends and the controllers of the track's MIDI clips that fall within
// the cycle, sample-accurately, through the track's velocity, transpose, duration and delay
// properties ("rtp.<id>.<name>"); with `chase` a note already sounding at the cycle start starts
// at offset 0.
void play_clip_midi(const tssn::Session& session, const tssn::Track& track, std::int64_t start, std::uint64_t frames,
                    TrackRuntime& runtime, bool chase);

// Resets all controllers, then sends the last value of every controller, pitch bend, pressure and
// program that the clips set before `pos`; gives the controllers sent.
std::bitset<128> chase_clip_controllers(const tssn::Session& session, const tssn::Track& track, std::int64_t pos,
                                        TrackRuntime& runtime);

// Whether live input holds the note, so a clip must not end it.
bool note_held_by_live_input(const TrackRuntime& runtime, std::uint8_t note);

// Ends clip notes at the stop of the transport and releases the sustain pedal.
void stop_clip_midi(TrackRuntime& runtime, bool release_sustain);

}  // namespace tessaphon::mix

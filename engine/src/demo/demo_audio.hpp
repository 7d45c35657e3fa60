#pragma once
// The generated audio of the demo session: drums, bass and pad, rendered on a fixed grid of
// 104 BPM in 4/4 at 48 kHz, 24 bars and a two-second tail. Every call gives the same samples.
#include <cstdint>
#include <vector>

namespace tessaphon::engine {

inline constexpr std::int64_t kDemoBeat = 27692;  // 48000 * 60 / 104, truncated
inline constexpr std::int64_t kDemoBar = 4 * kDemoBeat;
inline constexpr std::int64_t kDemoBars = 24;
inline constexpr std::int64_t kDemoLength = kDemoBars * kDemoBar + 96000;

// MIDI note numbers of the chord loop, one row per bar in turn: A minor, F, C, G.
inline constexpr std::uint8_t kDemoChords[4][4] = {
    {57, 60, 64, 69}, {53, 57, 60, 65}, {48, 52, 55, 60}, {55, 59, 62, 67}};

struct DemoDrums {
  std::vector<float> kick;
  std::vector<float> snare;
  std::vector<float> hats;
};

// One pass over the bars, drawing every noise sample from one generator in rendering order.
DemoDrums render_demo_drums();
std::vector<float> render_demo_bass();
// Left and right.
std::vector<std::vector<float>> render_demo_pad();

}  // namespace tessaphon::engine

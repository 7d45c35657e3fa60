#pragma once
// Integrated loudness, the highest momentary loudness and the true peak of a rendered mix, as
// broadcast loudness metering defines them: K-weighting, channel weights, 400 ms blocks every
// 100 ms gated at -70 LUFS and 10 LU below the ungated level, and 4x oversampled peaks.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "tessaphon/dsp/plugins/biquad.hpp"

namespace tessaphon::dsp {

// What a channel feeds in a surround format; it decides the channel's loudness weight.
enum class SpeakerRole : std::uint8_t {
  Left,
  Right,
  Centre,
  Lfe,
  LeftSurround,
  RightSurround,
  LeftSideSurround,
  RightSideSurround,
  LeftWide,
  RightWide,
  Other,
};

// 0 for the LFE, 1.41 (+1.5 dB) for the surrounds, sides and wides, 1 for every other speaker.
float loudness_weight(SpeakerRole role);

inline constexpr std::size_t kLoudnessBins = 1800;  // 0.05 LU each, from -70 LUFS up
inline constexpr std::size_t kLoudnessSteps = 30;   // 100 ms steps kept: the last 3 s

struct LoudnessMeter {
  std::vector<float> weights;
  std::vector<std::array<BiquadSection, 2>> kweight;  // pre-filter shelf, then high-pass
  std::vector<double> energy;                         // per channel, in the current step
  std::vector<std::array<float, 24>> tp_history;      // 12 past samples stored twice
  std::vector<std::size_t> tp_position;
  std::array<float, 48> tp_taps{};
  std::size_t step_length = 4800;
  std::size_t step_count = 0;
  std::array<double, kLoudnessSteps> steps{};
  std::size_t step_write = 0;
  std::size_t step_fill = 0;
  std::vector<std::uint64_t> hist_count;
  std::vector<double> hist_energy;
  float rate = 48000.0f;
  float true_peak = 0.0f;         // linear
  float max_momentary = -144.0f;  // LUFS
};

// A meter for `channels` (at most 64; 0 counts as 1) at `rate`. With one role per channel the
// weights follow the roles; without roles exactly six channels are taken as 5.1 (L R C LFE Ls Rs)
// and every other count weighs each channel 1.
LoudnessMeter new_loudness_meter(std::size_t channels, float rate,
                                 std::span<const SpeakerRole> roles = {});

// Measures the first `frames` samples of each buffer; NaN and infinities count as 0. Never
// allocates.
void loudness_meter_process(LoudnessMeter& meter, std::span<const std::vector<float>> buffers,
                            std::size_t frames);

// The gated integrated loudness in LUFS, or -144 when no 400 ms block was louder than -70 LUFS.
float integrated_loudness(const LoudnessMeter& meter);

}  // namespace tessaphon::dsp

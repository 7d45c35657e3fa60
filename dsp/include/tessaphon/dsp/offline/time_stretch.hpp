#pragma once
// Offline changes of a clip's time base: stretching without changing pitch (waveform-similarity
// overlap-add with a Hann window), pitch shifting without changing length, and a tape-style speed
// ramp to or from a stop. Lengths count on the longest input channel.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace tessaphon::dsp {

// Each channel cut or padded with zeros to exactly `length` samples.
std::vector<std::vector<float>> copy_to_length(std::span<const std::vector<float>> channels,
                                               std::size_t length);

// Channels of round(longest × ratio) samples (at most 2^28) that keep the pitch. The ratio is
// held to 0.1..10; NaN or infinity counts as 1, and a ratio of 1 copies.
std::vector<std::vector<float>> time_stretch(std::span<const std::vector<float>> channels,
                                             double ratio, float rate);

// Each channel shifted by `semitones` (held to ±48; not finite as 0) at its own length.
std::vector<std::vector<float>> pitch_shift(std::span<const std::vector<float>> channels,
                                            float semitones, float rate);

// What one output sample of a speed ramp reads.
struct SpeedRampShape {
  double length = 0.0;  // nominal output length N; progress is i / N
  double offset = 0.0;  // read position at the start of the curve
  double span = 0.0;    // distance the read position travels over the curve
  bool speed_up = false;
  bool fade = true;  // the level follows the speed
};

// Fills `out` for one channel: output i reads the input at offset + span × curve(i / N) through
// the sinc `table` (512 entries per sample, reaching `half_width`); reads before the start and
// past `last_index` repeat the edge samples of the longest channel, and reads past this channel's
// own end add nothing.
void speed_ramp_channel(std::span<const float> input, std::int64_t last_index,
                        const SpeedRampShape& shape, double half_width,
                        std::span<const float> table, std::span<float> out);

// Slows the clip to a stop (speed_up false) or starts it from a stop. Fit (extend false): the
// output keeps the clip's length and plays two thirds of it; extend: 1.5 times the length, playing
// all of it. With fades the level follows the speed.
std::vector<std::vector<float>> speed_ramp(std::span<const std::vector<float>> channels,
                                           bool speed_up, bool extend, bool fades);

}  // namespace tessaphon::dsp

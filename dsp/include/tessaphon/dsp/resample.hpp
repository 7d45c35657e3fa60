#pragma once
// Offline sample-rate conversion by band-limited interpolation with a Kaiser-windowed sinc kernel
// read from a table. Rates whose ratio reduces to a small fraction get a polyphase filter bank;
// any other ratio evaluates the kernel at each output position. The same kernel serves the pitch
// shift and the speed ramp.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace tessaphon::dsp {

using Channels = std::vector<std::vector<float>>;

// No channel is made longer than this many samples (2^28).
inline constexpr std::uint64_t kMaxOfflineLength = 268435456;

// The modified Bessel function I0 by its power series, stopped once a term falls below 1e-12 of
// the sum or after 64 terms.
double bessel_i0(double x);

// The kernel sampled 512 times per input sample of distance, from distance 0 outwards.
struct SincTable {
  std::vector<float> values;
  double half_width = 0.0;  // reach on each side, in input samples
};

// cutoff × sinc(π × cutoff × x) × I0(β √(1 - (x / half_width)²)) / I0(β) at x = i / 512, for the
// entries first .. first + out.size() - 1; 0 from x >= half_width on.
void fill_sinc_table(std::span<float> out, std::size_t first, double half_width, double cutoff,
                     double beta, double i0_beta);

// A table of ceil(half_width × 512) + 2 entries with β = 9 and half_width = 32 / cutoff.
SincTable make_sinc_table(double cutoff);

// The cutoff for a conversion by `ratio` (output over input rate): 0.94 × ratio when
// down-sampling, else 0.97, held to 0.01..1.
double resample_cutoff(double ratio);

// The weight at a distance of `x` input samples: linear between table entries, 0 past the table.
inline float sinc_kernel(const std::vector<float>& table, double x) {
  const double p = (x < 0.0 ? -x : x) * 512.0;
  const auto j = static_cast<std::size_t>(p);
  if (j >= table.size()) return 0.0f;
  if (j + 1 < table.size())
    return table[j] + (table[j + 1] - table[j]) * static_cast<float>(p - static_cast<double>(j));
  return table[j];
}

// One dot product per output sample: `up` phases of `taps` weights, phase-major.
struct PolyphaseBank {
  std::uint64_t up = 1;
  std::uint64_t down = 1;
  std::int64_t first_tap = 0;
  std::size_t taps = 0;
  std::vector<float> weights;
};

// The bank for converting `input_rate` to `output_rate`, or none when it would hold more than
// 4,194,304 weights (the direct path is used then).
std::optional<PolyphaseBank> plan_polyphase(std::uint32_t input_rate, std::uint32_t output_rate,
                                            const SincTable& table);

// round(output / input × frames) at most 2^28; equal or zero rates give the input length.
std::uint64_t resampled_length(std::uint64_t frames, std::uint32_t input_rate,
                               std::uint32_t output_rate);

std::vector<float> resample_polyphase(const PolyphaseBank& bank, std::span<const float> input,
                                      std::uint64_t length);

// Output i reads the input at i / ratio, summing kernel-weighted samples within half_width.
std::vector<float> resample_direct(std::span<const float> input, std::uint64_t length,
                                   const SincTable& table, double ratio);

// Every channel converted from `input_rate` to `output_rate`; equal or zero rates copy.
Channels resample_windowed_sinc(std::span<const std::vector<float>> channels,
                                std::uint32_t input_rate, std::uint32_t output_rate);

// Every channel resampled to exactly `length` samples on the direct path, the kernel fitted to the
// ratio length / (the longest channel's length); used where the target is a length, not a rate.
Channels resample_channels_to_length(std::span<const std::vector<float>> channels,
                                     std::uint64_t length);

}  // namespace tessaphon::dsp

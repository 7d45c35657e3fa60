#include "tessaphon/dsp/resample.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <numeric>

namespace tessaphon::dsp {
namespace {

constexpr double kBeta = 9.0;
constexpr std::uint64_t kMaxBankWeights = 4194304;

std::size_t longest(std::span<const std::vector<float>> channels) {
  std::size_t n = 0;
  for (const auto& c : channels) n = std::max(n, c.size());
  return n;
}

}  // namespace

double bessel_i0(double x) {
  const double q = (x / 2.0) * (x / 2.0);
  double sum = 1.0;
  double term = 1.0;
  for (int k = 1; k < 64; ++k) {
    term *= q / (static_cast<double>(k) * k);
    sum += term;
    if (term < sum * 1e-12) break;
  }
  return sum;
}

void fill_sinc_table(std::span<float> out, std::size_t first, double half_width, double cutoff,
                     double beta, double i0_beta) {
  for (std::size_t n = 0; n < out.size(); ++n) {
    const double x = static_cast<double>(first + n) / 512.0;
    const double r = x / half_width;
    if (r >= 1.0) {
      out[n] = 0.0f;
      continue;
    }
    const double u = std::numbers::pi * cutoff * x;
    const double sinc = std::abs(u) < 1e-12 ? 1.0 : std::sin(u) / u;
    out[n] = static_cast<float>(cutoff * sinc * bessel_i0(beta * std::sqrt(1.0 - r * r)) / i0_beta);
  }
}

double resample_cutoff(double ratio) {
  return std::clamp(ratio < 1.0 ? 0.94 * ratio : 0.97, 0.01, 1.0);
}

SincTable make_sinc_table(double cutoff) {
  SincTable table;
  table.half_width = 32.0 / cutoff;
  table.values.resize(static_cast<std::size_t>(std::ceil(table.half_width * 512.0)) + 2);
  fill_sinc_table(table.values, 0, table.half_width, cutoff, kBeta, bessel_i0(kBeta));
  return table;
}

std::optional<PolyphaseBank> plan_polyphase(std::uint32_t input_rate, std::uint32_t output_rate,
                                            const SincTable& table) {
  if (input_rate == 0 || output_rate == 0) return std::nullopt;
  const std::uint64_t g = std::gcd(input_rate, output_rate);
  PolyphaseBank bank;
  bank.up = output_rate / g;
  bank.down = input_rate / g;
  bank.first_tap = static_cast<std::int64_t>(std::floor(-table.half_width));
  const std::int64_t taps =
      static_cast<std::int64_t>(std::ceil(table.half_width)) + 2 - bank.first_tap;
  if (taps < 0 || bank.up * static_cast<std::uint64_t>(taps) > kMaxBankWeights) return std::nullopt;
  bank.taps = static_cast<std::size_t>(taps);
  bank.weights.resize(bank.up * bank.taps);
  for (std::uint64_t p = 0; p < bank.up; ++p) {
    const double frac = static_cast<double>(p) / static_cast<double>(bank.up);
    for (std::size_t j = 0; j < bank.taps; ++j) {
      const double distance =
          std::abs(frac - static_cast<double>(bank.first_tap + static_cast<std::int64_t>(j)));
      bank.weights[p * bank.taps + j] =
          distance > table.half_width ? 0.0f : sinc_kernel(table.values, distance);
    }
  }
  return bank;
}

std::uint64_t resampled_length(std::uint64_t frames, std::uint32_t input_rate,
                               std::uint32_t output_rate) {
  if (input_rate == 0 || output_rate == 0 || input_rate == output_rate) return frames;
  const double ratio = static_cast<double>(output_rate) / static_cast<double>(input_rate);
  const double length = std::round(ratio * static_cast<double>(frames));
  return length >= static_cast<double>(kMaxOfflineLength) ? kMaxOfflineLength
                                                          : static_cast<std::uint64_t>(length);
}

std::vector<float> resample_polyphase(const PolyphaseBank& bank, std::span<const float> input,
                                      std::uint64_t length) {
  std::vector<float> out(length);
  const auto n = static_cast<std::int64_t>(input.size());
  const std::size_t taps = bank.taps;
  for (std::uint64_t i = 0; i < length; ++i) {
    if (bank.down != 0 && i > UINT64_MAX / bank.down) break;  // the rest stays 0
    const std::uint64_t t = bank.down * i;
    const std::int64_t base = static_cast<std::int64_t>(t / bank.up) + bank.first_tap;
    const float* w = bank.weights.data() + (t % bank.up) * taps;
    float y = 0.0f;
    if (base >= 0 && base + static_cast<std::int64_t>(taps) <= n) {
      const float* x = input.data() + base;
      for (std::size_t j = 0; j < taps; ++j) y += w[j] * x[j];
    } else {
      for (std::size_t j = 0; j < taps; ++j) {
        const std::int64_t k = base + static_cast<std::int64_t>(j);
        if (k >= 0 && k < n) y += w[j] * input[static_cast<std::size_t>(k)];
      }
    }
    out[i] = y;
  }
  return out;
}

std::vector<float> resample_direct(std::span<const float> input, std::uint64_t length,
                                   const SincTable& table, double ratio) {
  std::vector<float> out(length);
  if (input.empty()) return out;
  const auto last = static_cast<double>(input.size() - 1);
  const double hw = table.half_width;
  for (std::uint64_t i = 0; i < length; ++i) {
    const double b = static_cast<double>(i) / ratio;
    const double lo = std::max(std::ceil(b - hw), 0.0);
    const double hi = std::min(std::floor(b + hw), last);
    float y = 0.0f;
    for (double k = lo; k <= hi; k += 1.0)
      y += sinc_kernel(table.values, b - k) * input[static_cast<std::size_t>(k)];
    out[i] = y;
  }
  return out;
}

Channels resample_windowed_sinc(std::span<const std::vector<float>> channels,
                                std::uint32_t input_rate, std::uint32_t output_rate) {
  if (input_rate == output_rate || input_rate == 0 || output_rate == 0)
    return {channels.begin(), channels.end()};
  const double ratio = static_cast<double>(output_rate) / static_cast<double>(input_rate);
  const SincTable table = make_sinc_table(resample_cutoff(ratio));
  const auto bank = plan_polyphase(input_rate, output_rate, table);
  Channels out;
  out.reserve(channels.size());
  for (const auto& channel : channels) {
    const std::uint64_t length = resampled_length(channel.size(), input_rate, output_rate);
    out.push_back(bank ? resample_polyphase(*bank, channel, length)
                       : resample_direct(channel, length, table, ratio));
  }
  return out;
}

Channels resample_channels_to_length(std::span<const std::vector<float>> channels,
                                     std::uint64_t length) {
  const std::size_t source = longest(channels);
  Channels out;
  out.reserve(channels.size());
  if (source == 0 || length == 0) {
    for (std::size_t c = 0; c < channels.size(); ++c)
      out.emplace_back(std::min(length, kMaxOfflineLength), 0.0f);
    return out;
  }
  const double ratio = static_cast<double>(length) / static_cast<double>(source);
  const SincTable table = make_sinc_table(resample_cutoff(ratio));
  for (const auto& channel : channels)
    out.push_back(resample_direct(channel, std::min(length, kMaxOfflineLength), table, ratio));
  return out;
}

}  // namespace tessaphon::dsp

#include "tessaphon/dsp/offline/loudness.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "tessaphon/dsp/plugins/conversions.hpp"

namespace tessaphon::dsp {
namespace {

constexpr double kSilentEnergy = 1e-20;

BiquadCoeffs normalised(double b0, double b1, double b2, double a1, double a2) {
  return BiquadCoeffs{static_cast<float>(b0), static_cast<float>(b1), static_cast<float>(b2),
                      static_cast<float>(a1), static_cast<float>(a2)};
}

std::array<BiquadSection, 2> k_weighting(double rate) {
  const double limit = 0.49 * rate;
  std::array<BiquadSection, 2> sections;
  {
    const double f0 = std::min(1681.974450955533, limit);
    const double q = 0.7071752369554196, vh = 1.5848647011308556, vb = 1.2587209302325617;
    const double k = std::tan(std::numbers::pi * f0 / rate);
    const double a0 = 1.0 + k / q + k * k;
    sections[0].coeffs = normalised((vh + vb * k / q + k * k) / a0, 2.0 * (k * k - vh) / a0,
                                    (vh - vb * k / q + k * k) / a0, 2.0 * (k * k - 1.0) / a0,
                                    (1.0 - k / q + k * k) / a0);
  }
  {
    const double f0 = std::min(38.13547087602444, limit);
    const double q = 0.5003270373238773;
    const double k = std::tan(std::numbers::pi * f0 / rate);
    const double a0 = 1.0 + k / q + k * k;
    sections[1].coeffs =
        normalised(1.0, -2.0, 1.0, 2.0 * (k * k - 1.0) / a0, (1.0 - k / q + k * k) / a0);
  }
  return sections;
}

std::array<float, 48> true_peak_taps() {
  std::array<float, 48> taps{};
  for (std::size_t i = 0; i < 48; ++i) {
    const double x = (static_cast<double>(i) - 23.5) * 0.25;
    const double s =
        std::abs(x) < 1e-12 ? 1.0 : std::sin(std::numbers::pi * x) / (std::numbers::pi * x);
    const double w = 0.42 - 0.5 * std::cos(2.0 * std::numbers::pi * i / 47.0) +
                     0.08 * std::cos(4.0 * std::numbers::pi * i / 47.0);
    taps[i] = static_cast<float>(s * w);
  }
  for (std::size_t p = 0; p < 4; ++p) {
    float sum = 0.0f;
    for (std::size_t i = p; i < 48; i += 4) sum += taps[i];
    if (std::abs(sum) > 1e-6f)
      for (std::size_t i = p; i < 48; i += 4) taps[i] /= sum;
  }
  return taps;
}

void end_step(LoudnessMeter& m) {
  double step = 0.0;
  for (std::size_t c = 0; c < m.energy.size(); ++c) {
    step += m.weights[c] * m.energy[c] / static_cast<double>(m.step_count);
    m.energy[c] = 0.0;
  }
  m.step_count = 0;
  m.steps[m.step_write] = step;
  m.step_write = (m.step_write + 1) % kLoudnessSteps;
  m.step_fill = std::min(m.step_fill + 1, kLoudnessSteps);
  if (m.step_fill < 4) return;
  double sum = 0.0;
  for (std::size_t k = 1; k <= 4; ++k)
    sum += m.steps[(m.step_write + kLoudnessSteps - k) % kLoudnessSteps];
  const double mean = sum * 0.25;
  if (mean <= kSilentEnergy) {
    m.max_momentary = std::max(m.max_momentary, -144.0f);
    return;
  }
  const double loudness = -0.691 + 10.0 * std::log10(mean);
  m.max_momentary = std::max(m.max_momentary, static_cast<float>(loudness));
  if (loudness > -70.0) {
    const auto bin =
        std::min(static_cast<std::size_t>(std::floor((loudness + 70.0) / 0.05)), kLoudnessBins - 1);
    m.hist_count[bin] += 1;
    m.hist_energy[bin] += mean;
  }
}

}  // namespace

float loudness_weight(SpeakerRole role) {
  switch (role) {
    case SpeakerRole::Lfe:
      return 0.0f;
    case SpeakerRole::LeftSurround:
    case SpeakerRole::RightSurround:
    case SpeakerRole::LeftSideSurround:
    case SpeakerRole::RightSideSurround:
    case SpeakerRole::LeftWide:
    case SpeakerRole::RightWide:
      return 1.41f;
    default:
      return 1.0f;
  }
}

LoudnessMeter new_loudness_meter(std::size_t channels, float rate,
                                 std::span<const SpeakerRole> roles) {
  LoudnessMeter m;
  m.rate = sanitize_rate(rate);
  const std::size_t n = std::max<std::size_t>(std::min<std::size_t>(channels, 64), 1);
  if (!roles.empty()) {
    for (std::size_t c = 0; c < n; ++c)
      m.weights.push_back(c < roles.size() ? loudness_weight(roles[c]) : 1.0f);
  } else if (n == 6) {
    m.weights = {1.0f, 1.0f, 1.0f, 0.0f, 1.41f, 1.41f};
  } else {
    m.weights.assign(n, 1.0f);
  }
  m.kweight.assign(n, k_weighting(m.rate));
  m.energy.assign(n, 0.0);
  m.tp_history.assign(n, std::array<float, 24>{});
  m.tp_position.assign(n, 0);
  m.tp_taps = true_peak_taps();
  m.step_length = std::max<std::size_t>(1, static_cast<std::size_t>(std::round(0.1 * m.rate)));
  m.hist_count.assign(kLoudnessBins, 0);
  m.hist_energy.assign(kLoudnessBins, 0.0);
  return m;
}

void loudness_meter_process(LoudnessMeter& m, std::span<const std::vector<float>> buffers,
                            std::size_t frames) {
  const std::size_t channels = std::min(m.weights.size(), buffers.size());
  for (std::size_t c = 0; c < channels; ++c) frames = std::min(frames, buffers[c].size());
  for (std::size_t i = 0; i < frames; ++i) {
    for (std::size_t c = 0; c < channels; ++c) {
      float x = buffers[c][i];
      if (!is_finite(x)) x = 0.0f;
      const float y = biquad_step_rt(m.kweight[c][1], biquad_step_rt(m.kweight[c][0], x));
      m.energy[c] += static_cast<double>(y) * y;

      std::size_t& pos = m.tp_position[c];
      pos = (pos + 11) % 12;
      auto& h = m.tp_history[c];
      h[pos] = x;
      h[pos + 12] = x;
      float candidate = std::abs(x);
      for (std::size_t p = 0; p < 4; ++p) {
        float y_p = 0.0f;
        for (std::size_t k = 0; k < 12; ++k) y_p += m.tp_taps[4 * k + p] * h[pos + k];
        const float magnitude = std::abs(y_p);
        if (magnitude > candidate) candidate = magnitude;  // a NaN never wins
      }
      if (candidate > m.true_peak) m.true_peak = candidate;
    }
    if (++m.step_count >= m.step_length) end_step(m);
  }
}

float integrated_loudness(const LoudnessMeter& m) {
  std::uint64_t n = 0;
  double e = 0.0;
  for (std::size_t j = 0; j < m.hist_count.size(); ++j) {
    n += m.hist_count[j];
    e += m.hist_energy[j];
  }
  if (n == 0) return -144.0f;
  const double mean = e / static_cast<double>(n);
  const double gate = mean <= kSilentEnergy ? -154.0 : -0.691 + 10.0 * std::log10(mean) - 10.0;
  std::uint64_t kept = 0;
  double kept_energy = 0.0;
  for (std::size_t j = 0; j < m.hist_count.size(); ++j) {
    if (-70.0 + 0.05 * (static_cast<double>(j) + 0.5) <= gate) continue;
    kept += m.hist_count[j];
    kept_energy += m.hist_energy[j];
  }
  if (kept == 0) return -144.0f;
  const double gated = kept_energy / static_cast<double>(kept);
  if (gated <= kSilentEnergy) return -144.0f;
  return static_cast<float>(-0.691 + 10.0 * std::log10(gated));
}

}  // namespace tessaphon::dsp

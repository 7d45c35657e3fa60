#include "shift_plugins.hpp"

#include <cmath>
#include <numbers>

#include "catalogue.hpp"

namespace tessaphon::dsp {
namespace {

double agm(double a, double b) {
  for (int round = 0; round < 64 && std::fabs(a - b) > 1e-15 * a; ++round) {
    const double next_a = (a + b) / 2.0;
    b = std::sqrt(a * b);
    a = next_a;
  }
  return a;
}

}  // namespace

std::optional<std::array<double, FreqShifterPlugin::kSections>> design_hilbert_pair(double rate) {
  const double tbw = 40.0 / rate;  // a 40 Hz transition band at each end
  if (!std::isfinite(tbw) || tbw >= 0.25) return std::nullopt;
  const double pi = std::numbers::pi;
  const double k = std::pow(std::tan((1.0 - 2.0 * tbw) * pi / 4.0), 2.0);
  const double k_prime = std::sqrt((1.0 + k) * (1.0 - k));
  const double q = std::exp(-pi * agm(k_prime, 1.0) / agm(k, 1.0));
  const double p = std::pow(q, 0.25);
  std::array<double, FreqShifterPlugin::kSections> c{};
  for (int i = 1; i <= 20; ++i) {
    double num = 0.0;
    for (int m = 0; m < 64; ++m) {
      const double term = (m % 2 ? -1.0 : 1.0) * std::pow(q, m * (m + 1)) * std::sin((2 * m + 1) * i * pi / 41.0);
      num += term;
      if (std::fabs(term) < 1e-30) break;
    }
    double den = 0.5;
    for (int m = 1; m < 64; ++m) {
      const double term = (m % 2 ? -1.0 : 1.0) * std::pow(q, m * m) * std::cos(2.0 * m * i * pi / 41.0);
      den += term;
      if (std::fabs(term) < 1e-30) break;
    }
    const double w = std::pow(num * p / den, 2.0);
    const double x = std::sqrt(std::max(0.0, (1.0 - w / k) * (1.0 - w * k))) / (1.0 + w);
    c[i - 1] = (1.0 - x) / (1.0 + x);
  }
  for (double v : c)
    if (!std::isfinite(v) || v < 0.0 || v >= 1.0) return std::nullopt;
  return c;
}

PitchShifterPlugin::PitchShifterPlugin() : StoredParamPlugin(descriptor_of(Builtin::PitchShifter)) { update_targets_rt(); }

void PitchShifterPlugin::prepare(std::size_t, std::size_t channels, float rate) {
  rate_ = sanitize_rate(rate);
  window_ = std::max(0.05f * rate_, 16.0f);
  lines_ = delay_lines_new_f32(kept_channels(channels), window_);
  pitch_.coeff = time_constant_coeff(0.03f, rate_);
  mix_.coeff = time_constant_coeff(0.02f, rate_);
  update_targets_rt();
  reset();
}

FreqShifterPlugin::FreqShifterPlugin() : StoredParamPlugin(descriptor_of(Builtin::FreqShifter)) {
  coeffs_ = design_hilbert_pair(rate_).value_or(std::array<double, kSections>{});
  apply_params_rt();
}

void FreqShifterPlugin::prepare(std::size_t, std::size_t channels, float rate) {
  rate_ = sanitize_rate(rate);
  auto design = design_hilbert_pair(rate_);
  if (!design) design = design_hilbert_pair(48000.0);
  coeffs_ = design.value_or(std::array<double, kSections>{});
  channels_.assign(kept_channels(channels), Channel{});
  const float c = time_constant_coeff(0.02f, static_cast<float>(rate_));
  frequency_.coeff = feedback_.coeff = mix_.coeff = c;
  for (auto& channel : channels_) channel.direction.coeff = c;
  apply_params_rt();
  reset();
}

TimeShiftPlugin::TimeShiftPlugin() : StoredParamPlugin(descriptor_of(Builtin::TimeShift)) {}

void TimeShiftPlugin::prepare(std::size_t, std::size_t channels, float rate) {
  rate_ = sanitize_rate(rate);
  lines_ = delay_lines_new(kept_channels(channels), static_cast<std::uint64_t>(std::floor(rate_ + 10000.0f)) + 8);
  reset();
}

}  // namespace tessaphon::dsp

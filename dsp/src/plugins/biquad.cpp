#include "tessaphon/dsp/plugins/biquad.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tessaphon::dsp {
namespace {

constexpr float kButterworthQ = 0.70710677f;

bool all_finite(float a, float b, float c, float d, float e) {
  return std::isfinite(a) && std::isfinite(b) && std::isfinite(c) && std::isfinite(d) && std::isfinite(e);
}

}  // namespace

BiquadCoeffs design_biquad(FilterKind kind, float freq_hz, float q, float gain_db, float rate) {
  const double fs = sanitize_rate(rate);
  const double f = std::isfinite(freq_hz) ? std::min(std::max(double{freq_hz}, 1.0), 0.49 * fs) : 1000.0;
  const double w0 = 2.0 * std::numbers::pi * f / fs;

  if (kind == FilterKind::OnePoleLowPass || kind == FilterKind::OnePoleHighPass) {
    const double k = std::tan(w0 / 2.0);
    const double d = 1.0 / (1.0 + k);
    BiquadCoeffs c;
    if (kind == FilterKind::OnePoleLowPass) {
      c.b0 = static_cast<float>(k * d);
      c.b1 = static_cast<float>(k * d);
    } else {
      c.b0 = static_cast<float>(d);
      c.b1 = static_cast<float>(-d);
    }
    c.b2 = 0.0f;
    c.a1 = static_cast<float>((k - 1.0) * d);
    c.a2 = 0.0f;
    return c;
  }

  const double qq = std::isfinite(q) ? std::min(std::max(double{q}, 0.025), 100.0) : 0.70710678;
  const double gain = std::isfinite(gain_db) ? std::min(std::max(double{gain_db}, -48.0), 48.0) : 0.0;
  const double a = std::pow(10.0, gain / 40.0);
  const double c = std::cos(w0);
  const double s = std::sin(w0);
  const double alpha = s / (2.0 * qq);
  const double sa = 2.0 * std::sqrt(a) * alpha;

  double b0 = 1, b1 = 0, b2 = 0, a0 = 1, a1 = 0, a2 = 0;
  switch (kind) {
    case FilterKind::LowPass:
      b0 = (1 - c) / 2, b1 = 1 - c, b2 = (1 - c) / 2, a0 = 1 + alpha, a1 = -2 * c, a2 = 1 - alpha;
      break;
    case FilterKind::HighPass:
      b0 = (1 + c) / 2, b1 = -(1 + c), b2 = (1 + c) / 2, a0 = 1 + alpha, a1 = -2 * c, a2 = 1 - alpha;
      break;
    case FilterKind::BandPass:
      b0 = alpha, b1 = 0, b2 = -alpha, a0 = 1 + alpha, a1 = -2 * c, a2 = 1 - alpha;
      break;
    case FilterKind::Notch:
      b0 = 1, b1 = -2 * c, b2 = 1, a0 = 1 + alpha, a1 = -2 * c, a2 = 1 - alpha;
      break;
    case FilterKind::Peak:
      b0 = 1 + alpha * a, b1 = -2 * c, b2 = 1 - alpha * a, a0 = 1 + alpha / a, a1 = -2 * c, a2 = 1 - alpha / a;
      break;
    case FilterKind::LowShelf:
      b0 = a * ((a + 1) - (a - 1) * c + sa);
      b1 = 2 * a * ((a - 1) - (a + 1) * c);
      b2 = a * ((a + 1) - (a - 1) * c - sa);
      a0 = (a + 1) + (a - 1) * c + sa;
      a1 = -2 * ((a - 1) + (a + 1) * c);
      a2 = (a + 1) + (a - 1) * c - sa;
      break;
    case FilterKind::HighShelf:
      b0 = a * ((a + 1) + (a - 1) * c + sa);
      b1 = -2 * a * ((a - 1) + (a + 1) * c);
      b2 = a * ((a + 1) + (a - 1) * c - sa);
      a0 = (a + 1) - (a - 1) * c + sa;
      a1 = 2 * ((a - 1) - (a + 1) * c);
      a2 = (a + 1) - (a - 1) * c - sa;
      break;
    case FilterKind::AllPass:
      b0 = 1 - alpha, b1 = -2 * c, b2 = 1 + alpha, a0 = 1 + alpha, a1 = -2 * c, a2 = 1 - alpha;
      break;
    default:
      return {};
  }
  const BiquadCoeffs out{static_cast<float>(b0 / a0), static_cast<float>(b1 / a0), static_cast<float>(b2 / a0),
                         static_cast<float>(a1 / a0), static_cast<float>(a2 / a0)};
  if (!all_finite(out.b0, out.b1, out.b2, out.a1, out.a2)) return {};
  return out;
}

float biquad_magnitude_db(const BiquadCoeffs& k, float freq_hz, float rate) {
  const double fs = sanitize_rate(rate);
  double w = 0.0;
  if (std::isfinite(freq_hz)) w = 2.0 * std::numbers::pi * std::min(std::max(double{freq_hz}, 0.0), 0.5 * fs) / fs;
  const double re_n = k.b0 + k.b1 * std::cos(w) + k.b2 * std::cos(2 * w);
  const double im_n = k.b1 * std::sin(w) + k.b2 * std::sin(2 * w);
  const double re_d = 1.0 + k.a1 * std::cos(w) + k.a2 * std::cos(2 * w);
  const double im_d = k.a1 * std::sin(w) + k.a2 * std::sin(2 * w);
  const double p = (re_n * re_n + im_n * im_n) / std::max(re_d * re_d + im_d * im_d, 1e-30);
  return static_cast<float>(std::max(10.0 * std::log10(std::max(p, 1e-30)), -300.0));
}

std::array<BiquadCoeffs, 2> design_cut_filter(int slope, int kind, float freq_hz, float rate) {
  const bool low_pass = kind == 0;
  const FilterKind one_pole = low_pass ? FilterKind::OnePoleLowPass : FilterKind::OnePoleHighPass;
  const FilterKind second = low_pass ? FilterKind::LowPass : FilterKind::HighPass;
  switch (slope) {
    case 0:
      return {design_biquad(one_pole, freq_hz, 0.0f, 0.0f, rate), BiquadCoeffs{}};
    case 2:
      return {design_biquad(one_pole, freq_hz, 0.0f, 0.0f, rate), design_biquad(second, freq_hz, 1.0f, 0.0f, rate)};
    case 3:
      return {design_biquad(second, freq_hz, 0.5411961f, 0.0f, rate),
              design_biquad(second, freq_hz, 1.306563f, 0.0f, rate)};
    default:
      return {design_biquad(second, freq_hz, kButterworthQ, 0.0f, rate), BiquadCoeffs{}};
  }
}

}  // namespace tessaphon::dsp

#include "tessaphon/dsp/plugins/conversions.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tessaphon::dsp {

float sanitize_rate(float rate) {
  if (!std::isfinite(rate) || rate < 1000.0f) return 48000.0f;
  return std::min(rate, 1536000.0f);
}

float db_to_gain(float db) {
  if (std::isnan(db) || db <= -144.0f) return 0.0f;
  return std::pow(10.0f, std::min(db, 200.0f) / 20.0f);
}

float gain_to_db(float gain) {
  if (std::isnan(gain)) return -144.0f;
  if (gain == std::numeric_limits<float>::infinity()) return std::numeric_limits<float>::max();
  return std::max(20.0f * std::log10(std::fabs(gain)), -144.0f);
}

float time_constant_coeff(float seconds, float rate) {
  float n = seconds * rate;
  if (!std::isfinite(n)) n = 0.0f;
  n = std::max(n, 0.0f);
  return n >= 0.001f ? std::exp(-1.0f / n) : 0.0f;
}

}  // namespace tessaphon::dsp

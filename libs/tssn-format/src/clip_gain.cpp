#include "tessaphon/tssn/clip_gain.hpp"

#include <algorithm>
#include <cmath>

#include "tessaphon/base/numeric.hpp"

namespace tessaphon::tssn {
namespace {

// Lifts (positive curvature) or lowers a curve value; the end points never move.
float bend(float y, float curvature) {
  if (!std::isfinite(curvature)) return y;
  const float c = std::clamp(curvature, -1.0f, 1.0f);
  if (c == 0.0f || !(y > 0.0f && y < 1.0f)) return y;
  const float l = std::exp2(4.0f * c);
  return l * y / (1.0f + l * y - y);
}

}  // namespace

float fade_curve_value(FadeShape shape, float curvature, std::int64_t position, std::int64_t length) {
  float t = static_cast<float>(position) / static_cast<float>(length);
  if (std::isnan(t)) t = 0.0f;
  t = std::clamp(t, 0.0f, 1.0f);
  float y = t;
  switch (shape) {
    case FadeShape::Linear: y = t; break;
    case FadeShape::EqualPower: y = std::sin(t * 1.5707964f); break;
    case FadeShape::SCurve: y = 0.5f - 0.5f * std::cos(t * 3.1415927f); break;
    case FadeShape::Exponential: y = t * t * t; break;
    case FadeShape::Logarithmic: y = 1.0f - (1.0f - t) * (1.0f - t) * (1.0f - t); break;
  }
  return bend(y, curvature);
}

float clip_gain_at(const Clip& clip, std::int64_t position) {
  float d = clip.gain_db;
  if (!clip.gain_env.empty()) d += gain_env_value_at(clip.gain_env, position);
  float g = 0.0f;
  if (!(std::isnan(d) || d <= -144.0f)) g = std::pow(10.0f, std::min(d, 48.0f) / 20.0f);
  if (clip.fade_in.len > 0 && position < clip.fade_in.len) {
    g *= fade_curve_value(clip.fade_in.shape, clip.fade_in.curvature, position, clip.fade_in.len);
  }
  const std::int64_t remaining = base::saturating_sub(clip.length, position);
  if (clip.fade_out.len > 0 && remaining <= clip.fade_out.len) {
    g *= fade_curve_value(clip.fade_out.shape, clip.fade_out.curvature, remaining, clip.fade_out.len);
  }
  return g;
}

float curvature_for_midpoint(const Fade& fade, float value) {
  const float m = kFadeShapeMidpoints[static_cast<std::size_t>(fade.shape)];
  const float y = std::isfinite(value) ? std::clamp(value, 0.001f, 0.999f) : bend(m, fade.curvature);
  const float k = (std::log2(y / (1.0f - y)) - std::log2(m / (1.0f - m))) * 0.25f;
  return std::clamp(k, -1.0f, 1.0f);
}

}  // namespace tessaphon::tssn

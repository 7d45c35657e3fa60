#include <algorithm>
#include <cmath>
#include <numbers>

#include "tessaphon/dsp/plugins/surround_pan.hpp"

namespace tessaphon::dsp {
namespace {

constexpr double kDegrees = 180.0 / std::numbers::pi;

std::span<const SpeakerPosition> considered(std::span<const SpeakerPosition> layout) {
  return layout.first(std::min(layout.size(), kMaxPanSpeakers));
}

bool ear_level(const SpeakerPosition& s) { return !s.is_lfe && std::fabs(s.elevation) < 1.0f; }

bool in_layer(const SpeakerPosition& s, int layer) {
  if (s.is_lfe) return false;
  const bool height = s.elevation > 1.0f;  // NaN elevation counts as ear level
  return layer == 1 ? height : !height;
}

// Into (-180, 180]; not finite counts as 0.
double normalised(double degrees) {
  if (!std::isfinite(degrees)) return 0.0;
  double a = std::fmod(degrees, 360.0);
  if (a > 180.0) a -= 360.0;
  if (a <= -180.0) a += 360.0;
  return a;
}

// Into [0, 360).
double forward(double degrees) {
  const double a = std::fmod(degrees, 360.0);
  return a < 0.0 ? a + 360.0 : a;
}

double clamped(float v, double lo, double hi, double fallback) {
  return std::isfinite(v) ? std::clamp(double{v}, lo, hi) : fallback;
}

}  // namespace

float warp_surround_azimuth(std::span<const SpeakerPosition> layout, float x_in, float y_in) {
  const double x = clamped(x_in, -1.0, 1.0, 0.0);
  const double y = clamped(y_in, -1.0, 1.0, 1.0);
  if (std::fabs(x) < 1e-9 && std::fabs(y) < 1e-9) return 0.0f;
  double front = 45.0;
  double rear = -1.0;
  for (const auto& s : considered(layout)) {
    if (!ear_level(s)) continue;
    const double az = std::fabs(double{s.azimuth});
    if (std::fabs(az - 30.0) <= 0.5) front = 30.0;
    if (az > 90.5 && az < 179.5) rear = std::max(rear, az);
  }
  if (rear < 0.0) rear = 135.0;
  const double a = std::atan2(x, y) * kDegrees;
  const double e = std::fabs(a);
  double w;
  if (e <= 45.0) w = front * e / 45.0;
  else if (e <= 90.0) w = front + (90.0 - front) * (e - 45.0) / 45.0;
  else if (e <= 135.0) w = 90.0 + (rear - 90.0) * (e - 90.0) / 45.0;
  else w = rear + (180.0 - rear) * (e - 135.0) / 45.0;
  return static_cast<float>(a < 0.0 ? -w : w);
}

bool pan_between_speakers(std::span<const SpeakerPosition> layout, int layer, SpeakerEnergies& energies,
                             float azimuth, float weight) {
  const auto speakers = considered(layout);
  const double a = normalised(azimuth);
  std::size_t count = 0, only = 0;
  std::size_t ahead = 0, behind = 0;
  double ahead_distance = 1e300, behind_distance = 1e300;
  for (std::size_t k = 0; k < speakers.size(); ++k) {
    if (!in_layer(speakers[k], layer)) continue;
    if (count++ == 0) only = k;
    const double theta = normalised(speakers[k].azimuth);
    const double d_plus = forward(theta - a);
    const double d_minus = forward(a - theta);
    if (d_plus < ahead_distance) ahead_distance = d_plus, ahead = k;
    if (d_minus < behind_distance) behind_distance = d_minus, behind = k;
  }
  if (count == 0) return false;
  if (count == 1) {
    energies[only] += weight;
    return true;
  }
  if (ahead == behind || ahead_distance < 0.0001) {
    energies[ahead] += weight;
    return true;
  }
  const double t = std::clamp(behind_distance / std::max(ahead_distance + behind_distance, 1e-6), 0.0, 1.0);
  const double phi = t * std::numbers::pi / 2.0;
  energies[behind] += static_cast<float>(weight * std::cos(phi) * std::cos(phi));
  energies[ahead] += static_cast<float>(weight * std::sin(phi) * std::sin(phi));
  return true;
}

void surround_pan_gains(std::span<const SpeakerPosition> layout, const SurroundSource& source,
                           std::span<float> gains) {
  std::fill(gains.begin(), gains.end(), 0.0f);
  const auto speakers = considered(layout);
  if (speakers.empty()) return;
  const float az = warp_surround_azimuth(speakers, source.x, source.y);
  const double x = std::isfinite(source.x) ? source.x : 0.0;
  const double y = std::isfinite(source.y) ? source.y : 1.0;
  const double r = std::min(std::max(std::fabs(x), std::fabs(y)), 1.0);
  const double d = clamped(source.divergence, 0.0, 1.0, 0.0);
  const double spread = 1.0 - r * (1.0 - d);
  const int n = static_cast<int>(std::round(24.0 * spread)) + 1;
  const double half_width = 180.0 * spread;

  bool has_height = false;
  for (const auto& s : speakers) has_height |= !s.is_lfe && s.elevation > 1.0f;
  const double psi = has_height ? clamped(source.z, 0.0, 1.0, 0.0) * std::numbers::pi / 2.0 : 0.0;
  const double ear = std::cos(psi) * std::cos(psi);
  const double height = std::sin(psi) * std::sin(psi);
  const auto ear_share = static_cast<float>(ear / n);
  const auto height_share = static_cast<float>(height / n);

  SpeakerEnergies energies{};
  for (int i = 0; i < n; ++i) {
    const double at = n == 1 ? az : az - half_width + (i + 0.5) * 2.0 * half_width / n;
    if (ear > 1e-9 && !pan_between_speakers(speakers, 0, energies, static_cast<float>(at), ear_share))
      pan_between_speakers(speakers, 1, energies, static_cast<float>(at), ear_share);
    if (height > 1e-9) pan_between_speakers(speakers, 1, energies, static_cast<float>(at), height_share);
  }

  const double c = clamped(source.center, 0.0, 1.0, 1.0);
  std::size_t centre = kMaxPanSpeakers, left = kMaxPanSpeakers, right = kMaxPanSpeakers;
  for (std::size_t k = speakers.size(); k-- > 0;) {
    if (!ear_level(speakers[k])) continue;
    const float a = speakers[k].azimuth;
    if (std::fabs(a) < 0.5f) centre = k;
    if (std::fabs(a + 30.0f) < 0.5f) left = k;
    if (std::fabs(a - 30.0f) < 0.5f) right = k;
  }
  if (c < 1.0 && centre < kMaxPanSpeakers && left < kMaxPanSpeakers && right < kMaxPanSpeakers) {
    const auto moved = static_cast<float>((1.0 - c) * energies[centre]);
    energies[centre] -= moved;
    energies[left] += moved / 2.0f;
    energies[right] += moved / 2.0f;
  }
  for (std::size_t k = 0; k < std::min(kMaxPanSpeakers, gains.size()); ++k) gains[k] = std::sqrt(std::max(energies[k], 0.0f));
}

SquarePoint surround_position_for_azimuth(std::span<const SpeakerPosition> layout, float azimuth) {
  const double a = normalised(azimuth);
  const double target = std::fabs(a);
  double lo = 0.0, hi = 180.0;
  for (int step = 0; step < 40; ++step) {
    const double m = (lo + hi) / 2.0;
    const double w = warp_surround_azimuth(layout, static_cast<float>(std::sin(m / kDegrees)),
                                              static_cast<float>(std::cos(m / kDegrees)));
    if (w < target) lo = m;
    else hi = m;
  }
  const double angle = (lo + hi) / 2.0 / kDegrees;
  double x = std::sin(angle);
  if (a < 0.0) x = -x;
  double y = std::cos(angle);
  const double scale = std::max({std::fabs(x), std::fabs(y), 1e-6});
  return {static_cast<float>(x / scale), static_cast<float>(y / scale)};
}

}  // namespace tessaphon::dsp

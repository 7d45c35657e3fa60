#include "tessaphon/dsp/offline/render.hpp"

#include <algorithm>
#include <cmath>

#include "tessaphon/dsp/plugins/conversions.hpp"

namespace tessaphon::dsp {
namespace {

constexpr std::size_t kOfflineBlock = 1024;
constexpr std::size_t kMaxLatency = 268435456;

}  // namespace

std::vector<std::vector<float>> zeroed_channels(std::size_t count, std::size_t length) {
  return std::vector<std::vector<float>>(count, std::vector<float>(length, 0.0f));
}

std::vector<std::vector<float>> render_through_plugin(std::span<const std::vector<float>> channels,
                                                      PluginInstance& plugin, float rate) {
  std::size_t len = 0;
  for (const auto& c : channels) len = std::max(len, c.size());
  plugin.prepare(kOfflineBlock, channels.size(), sanitize_rate(rate));
  plugin.reset();
  const std::size_t latency = std::min(plugin.latency(), kMaxLatency);
  auto out = zeroed_channels(channels.size(), len);
  std::vector<std::vector<float>> block(channels.size(), std::vector<float>(kOfflineBlock));
  const std::size_t total = len + latency;
  for (std::size_t s = 0; s < total; s += kOfflineBlock) {
    const std::size_t n = std::min(kOfflineBlock, total - s);
    for (std::size_t c = 0; c < channels.size(); ++c) {
      block[c].resize(n);
      const auto& in = channels[c];
      for (std::size_t k = 0; k < n; ++k) block[c][k] = s + k < in.size() ? in[s + k] : 0.0f;
    }
    plugin.process(block, n);
    for (std::size_t c = 0; c < channels.size(); ++c) {
      for (std::size_t k = 0; k < n && k < block[c].size(); ++k) {
        if (s + k < latency) continue;
        const std::size_t at = s + k - latency;
        if (at >= len) break;
        out[c][at] = is_finite(block[c][k]) ? block[c][k] : 0.0f;
      }
    }
  }
  return out;
}

void normalize_channels(std::span<std::vector<float>> channels, float target_db) {
  const float db = std::isnan(target_db) ? 0.0f : std::clamp(target_db, -144.0f, 24.0f);
  const float amplitude = db <= -144.0f ? 0.0f : std::pow(10.0f, db / 20.0f);
  float peak = 0.0f;
  for (const auto& c : channels) peak = std::max(peak, peak_abs_f32(c));
  if (!(peak > 0.0f)) return;
  const float gain = amplitude / peak;
  if (is_finite(gain)) {
    for (auto& c : channels)
      for (float& x : c) x *= gain;
    return;
  }
  // A peak so small that the gain overflows a float: scale in double precision instead.
  const double wide = static_cast<double>(amplitude) / static_cast<double>(peak);
  for (auto& c : channels)
    for (float& x : c) x = static_cast<float>(static_cast<double>(x) * wide);
}

float peak_abs_f32(std::span<const float> samples) {
  float peak = 0.0f;
  for (const float x : samples)
    if (is_finite(x)) peak = std::max(peak, std::abs(x));
  return peak;
}

}  // namespace tessaphon::dsp

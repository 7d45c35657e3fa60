#include "tessaphon/engine/edit/timeline_values.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "tessaphon/tssn/automation_lane.hpp"

namespace tessaphon::engine {

namespace {

float lane_or_default(const tssn::AutomationLane* lane, std::int64_t x, float fallback) {
  if (lane == nullptr || lane->points.empty()) return fallback;
  return tssn::lane_value_at(*lane, x, fallback);
}

const tssn::Clip* clip_under(std::span<const tssn::Clip> clips, std::int64_t x) {
  for (const auto& clip : clips) {
    if (clip.start <= x && x < base::saturating_add(clip.start, clip.length)) return &clip;
  }
  return nullptr;
}

template <class Value>
std::vector<PositionValue> each_position(std::span<const std::int64_t> positions, Value value) {
  std::vector<PositionValue> out;
  out.reserve(positions.size());
  for (const std::int64_t x : positions) out.push_back({x, value(x)});
  return out;
}

}  // namespace

float envelope_value(std::span<const tssn::GainPoint> points, std::int64_t x) {
  if (points.empty()) return 0.0f;
  if (points.size() == 1 || x <= points[0].position) return points[0].value;
  for (std::size_t k = 1; k < points.size(); ++k) {
    if (points[k].position < x) continue;
    const auto& a = points[k - 1];
    const auto& b = points[k];
    const float offset = static_cast<float>(base::saturating_sub(x, a.position));
    const float span = static_cast<float>(base::saturating_sub(b.position, a.position));
    return a.value + offset / span * (b.value - a.value);
  }
  return points.back().value;
}

float clip_gain_at(const tssn::Clip& clip, std::int64_t x) { return envelope_value(clip.gain_env, x) + clip.gain_db; }

void set_clip_gain_points(tssn::Clip& clip, std::vector<tssn::GainPoint> points) {
  std::erase_if(points, [&](const tssn::GainPoint& point) {
    return point.position < 0 || point.position > clip.length || !std::isfinite(point.value);
  });
  std::stable_sort(points.begin(), points.end(),
                   [](const tssn::GainPoint& a, const tssn::GainPoint& b) { return a.position < b.position; });
  points.erase(std::unique(points.begin(), points.end(),
                           [](const tssn::GainPoint& a, const tssn::GainPoint& b) { return a.position == b.position; }),
               points.end());
  for (auto& point : points) point.value = std::clamp(point.value, -144.0f, 36.0f);
  const bool flat = std::all_of(points.begin(), points.end(),
                                [&](const tssn::GainPoint& point) { return point.value == points.front().value; });
  if (points.size() < 2 || flat) {
    clip.gain_db = points.empty() ? 0.0f : points.front().value;
    clip.gain_env.clear();
    return;
  }
  clip.gain_db = 0.0f;
  clip.gain_env = std::move(points);
}

std::vector<PositionValue> fold_clip_gain(const tssn::Clip& clip, std::span<const std::int64_t> positions) {
  return each_position(positions, [&](std::int64_t x) { return clip_gain_at(clip, x); });
}

std::vector<PositionValue> volume_plus_clip_gain(const tssn::AutomationLane* volume, float volume_default,
                                                 std::span<const tssn::Clip> clips,
                                                 std::span<const std::int64_t> positions) {
  return each_position(positions, [&](std::int64_t x) {
    const tssn::Clip* clip = clip_under(clips, x);
    const float gain = clip ? clip_gain_at(*clip, x - clip->start) : 0.0f;
    return lane_or_default(volume, x, volume_default) + gain;
  });
}

std::vector<PositionValue> clip_gain_plus_volume(const tssn::Clip& clip, const tssn::AutomationLane* volume,
                                                 float volume_default, std::span<const std::int64_t> positions) {
  return each_position(positions, [&](std::int64_t x) {
    return clip_gain_at(clip, x) + lane_or_default(volume, base::saturating_add(x, clip.start), volume_default);
  });
}

std::vector<PositionValue> lane_sum(const tssn::AutomationLane* first, float first_default,
                                    const tssn::AutomationLane& second, float second_default,
                                    std::span<const std::int64_t> positions) {
  return each_position(positions, [&](std::int64_t x) {
    return lane_or_default(first, x, first_default) + tssn::lane_value_at(second, x, second_default);
  });
}

std::vector<float> channel_average(std::span<const std::vector<float>> channels, std::size_t first, std::size_t end,
                                   float divisor) {
  std::vector<float> out;
  if (end <= first) return out;
  out.reserve(end - first);
  for (std::size_t i = first; i < end; ++i) {
    float sum = 0.0f;
    for (const auto& channel : channels) sum += i < channel.size() ? channel[i] : 0.0f;
    out.push_back(sum / divisor);
  }
  return out;
}

std::vector<std::pair<std::int64_t, float>> scale_positions(std::span<const std::pair<std::int64_t, float>> items,
                                                            double factor) {
  std::vector<std::pair<std::int64_t, float>> out;
  out.reserve(items.size());
  for (const auto& [position, payload] : items) {
    out.emplace_back(base::round_to_i64(static_cast<double>(position) * factor), payload);
  }
  return out;
}

std::vector<std::pair<std::int64_t, std::string>> marker_ticks(std::span<const tssn::MemoryLocation> markers,
                                                               const time::TempoMapData& tempo,
                                                               std::uint32_t sample_rate) {
  std::vector<std::pair<std::int64_t, std::string>> out;
  out.reserve(markers.size());
  for (const auto& marker : markers) {
    out.emplace_back(time::samples_to_tick(tempo, marker.start, sample_rate), marker.name);
  }
  return out;
}

}  // namespace tessaphon::engine

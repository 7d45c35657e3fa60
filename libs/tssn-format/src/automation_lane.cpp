#include "tessaphon/tssn/automation_lane.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "tessaphon/base/numeric.hpp"

namespace tessaphon::tssn {
namespace {

constexpr float kFloatMax = std::numeric_limits<float>::max();
constexpr double kInfinity = std::numeric_limits<double>::infinity();

bool has_point_at(const std::vector<AutomationPoint>& points, std::int64_t position) {
  return std::binary_search(
      points.begin(), points.end(), AutomationPoint{position, 0.0f},
      [](const AutomationPoint& a, const AutomationPoint& b) { return a.at < b.at; });
}

double difference(std::int64_t a, std::int64_t b) {
  return static_cast<double>(base::saturating_sub(a, b));
}

}  // namespace

ValueRange auto_param_range(const AutoParam& param) {
  switch (param.kind) {
    case AutoParam::Kind::Volume:
    case AutoParam::Kind::SendLevel:
      return {-144.0f, 12.0f};
    case AutoParam::Kind::Pan:
    case AutoParam::Kind::SendPan:
      return {-1.0f, 1.0f};
    case AutoParam::Kind::Mute:
    case AutoParam::Kind::SendMute:
      return {0.0f, 1.0f};
    case AutoParam::Kind::Plugin:
      return {-kFloatMax, kFloatMax};
  }
  return {-kFloatMax, kFloatMax};
}

bool is_stepped(const AutoParam& param) {
  return param.kind == AutoParam::Kind::Mute || param.kind == AutoParam::Kind::SendMute;
}

float lane_value_at(const AutomationLane& lane, std::int64_t position, float default_value) {
  const auto& points = lane.points;
  if (points.empty()) return default_value;
  if (position <= points.front().at) return points.front().value;
  // The last point at or before the position, by a binary search without branches on the data
  // (the mix asks this for every automated parameter and block).
  const AutomationPoint* last = points.data();
  for (std::size_t count = points.size(); count > 1;) {
    const std::size_t half = count / 2;
    last = last[half].at <= position ? last + half : last;
    count -= half;
  }
  const AutomationPoint& p = *last;
  if (last + 1 == points.data() + points.size()) return p.value;
  const AutomationPoint& n = *(last + 1);
  if (n.at <= p.at || is_stepped(lane.param)) return p.value;
  // Both differences exactly in 128 bits before they become floating point.
  const auto into = static_cast<double>(static_cast<__int128>(position) - p.at);
  const auto span = static_cast<double>(static_cast<__int128>(n.at) - p.at);
  const double from = p.value;
  const double to = n.value;
  return static_cast<float>((into / span) * (to - from) + from);
}

void lane_write_point(AutomationLane& lane, std::int64_t position, float value) {
  const ValueRange range = auto_param_range(lane.param);
  const float v = std::isnan(value) ? 0.0f : std::clamp(value, range.lowest, range.highest);
  auto& points = lane.points;
  const auto at =
      std::lower_bound(points.begin(), points.end(), position,
                       [](const AutomationPoint& p, std::int64_t pos) { return p.at < pos; });
  if (at != points.end() && at->at == position) {
    at->value = v;
    return;
  }
  points.insert(at, AutomationPoint{position, v});
}

void lane_write_range(AutomationLane& lane, std::int64_t from, std::int64_t to, float value,
                      float default_value) {
  if (to <= from) return;
  const float before = lane_value_at(lane, base::saturating_sub(from, 1), default_value);
  const float after = lane_value_at(lane, to, default_value);
  const std::int64_t end = base::saturating_add(to, 1);
  std::erase_if(lane.points, [&](const AutomationPoint& p) { return p.at >= from && p.at < end; });
  if (from > 0) lane_write_point(lane, from - 1, before);
  lane_write_point(lane, from, value);
  lane_write_point(lane, to, value);
  if (!has_point_at(lane.points, end)) lane_write_point(lane, end, after);
}

std::size_t lane_clear_range(AutomationLane& lane, std::int64_t from, std::int64_t to) {
  return std::erase_if(lane.points,
                       [&](const AutomationPoint& p) { return p.at >= from && p.at < to; });
}

std::size_t lane_thin(AutomationLane& lane, float tolerance) {
  auto& points = lane.points;
  if (is_stepped(lane.param) || points.size() < 3 || std::isnan(tolerance)) return 0;
  std::vector<bool> kept(points.size(), true);
  const double tol = tolerance;
  std::size_t anchor = 0;
  double lo = -kInfinity;
  double hi = kInfinity;
  for (std::size_t i = 1; i + 1 < points.size(); ++i) {
    const AutomationPoint& a = points[anchor];
    const AutomationPoint& p = points[i];
    const AutomationPoint& q = points[i + 1];
    const double d = difference(p.at, a.at);
    const double dv = static_cast<double>(p.value) - a.value;
    const double low = (dv - tol) / d;
    const double high = (dv + tol) / d;
    const double lo2 = std::isnan(low) ? lo : std::max(lo, low);
    const double hi2 = std::isnan(high) ? hi : std::min(hi, high);
    const double slope = (static_cast<double>(q.value) - a.value) / difference(q.at, a.at);
    if (std::isnan(slope) || slope < lo2 || hi2 < slope) {
      anchor = i;
      lo = -kInfinity;
      hi = kInfinity;
    } else {
      kept[i] = false;
      lo = lo2;
      hi = hi2;
    }
  }
  std::size_t out = 0;
  for (std::size_t i = 0; i < points.size(); ++i) {
    if (kept[i]) points[out++] = points[i];
  }
  const std::size_t removed = points.size() - out;
  points.resize(out);
  return removed;
}

}  // namespace tessaphon::tssn

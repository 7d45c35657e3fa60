#include "tessaphon/tssn/list_order.hpp"

#include <algorithm>

#include "tessaphon/base/numeric.hpp"

namespace tessaphon::tssn {

void sort_playlist_clips(Playlist& playlist) {
  std::stable_sort(playlist.clips.begin(), playlist.clips.end(), [](const Clip& a, const Clip& b) {
    return a.start != b.start ? a.start < b.start : a.id < b.id;
  });
}

void sort_lane_points(AutomationLane& lane) {
  std::stable_sort(lane.points.begin(), lane.points.end(),
                   [](const AutomationPoint& a, const AutomationPoint& b) { return a.at < b.at; });
}

void sort_memory_locations(std::vector<MemoryLocation>& locations) {
  std::stable_sort(locations.begin(), locations.end(),
                   [](const MemoryLocation& a, const MemoryLocation& b) { return a.start < b.start; });
}

void shift_lane_points(AutomationLane& lane, std::int64_t position, std::int64_t amount) {
  for (AutomationPoint& p : lane.points) {
    if (p.at >= position) p.at = std::max<std::int64_t>(base::saturating_add(p.at, amount), 0);
  }
  sort_lane_points(lane);
  const auto last = std::unique(lane.points.begin(), lane.points.end(),
                                [](const AutomationPoint& a, const AutomationPoint& b) { return a.at == b.at; });
  lane.points.erase(last, lane.points.end());
}

void cut_lane_points(AutomationLane& lane, std::int64_t from, std::int64_t to) {
  std::erase_if(lane.points, [&](const AutomationPoint& p) { return p.at >= from && p.at < to; });
  shift_lane_points(lane, to, -base::saturating_sub(to, from));
}

}  // namespace tessaphon::tssn

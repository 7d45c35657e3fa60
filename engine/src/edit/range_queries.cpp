#include "tessaphon/engine/edit/range_queries.hpp"

#include <algorithm>

#include "tessaphon/base/numeric.hpp"
#include "tessaphon/engine/session/active_clips.hpp"
#include "tessaphon/tssn/automation_lane.hpp"
#include "tessaphon/tssn/snapping.hpp"

namespace tessaphon::engine {

namespace {

struct Found {
  const tssn::Track* track = nullptr;
  const tssn::Clip* clip = nullptr;
};

// The first clip with `id` on the active playlists, in session order.
Found lookup(const tssn::Session& session, std::uint64_t id) {
  for (const auto& track : session.tracks) {
    for (const auto& clip : active_clips(track)) {
      if (clip.id == id) return {&track, &clip};
    }
  }
  return {};
}

bool chosen(const tssn::AutomationLane& lane, LaneChoice choice) {
  return !lane.points.empty() && lane_of_choice(lane, choice);
}

}  // namespace

bool lane_of_choice(const tssn::AutomationLane& lane, LaneChoice choice) {
  switch (choice) {
    case LaneChoice::All:
      return true;
    case LaneChoice::Pan:
      return lane.param.kind == tssn::AutoParam::Kind::Pan;
    case LaneChoice::Plugin:
      return lane.param.kind == tssn::AutoParam::Kind::Plugin;
  }
  return false;
}

std::vector<std::pair<std::uint64_t, std::int64_t>> clip_starts(const tssn::Session& session,
                                                                std::span<const std::uint64_t> ids) {
  std::vector<std::pair<std::uint64_t, std::int64_t>> starts;
  for (const auto id : ids) {
    if (const auto found = lookup(session, id); found.clip) starts.emplace_back(id, found.clip->start);
  }
  return starts;
}

std::vector<std::pair<std::uint64_t, std::int64_t>> sync_snap_offsets(const tssn::Session& session,
                                                                      std::span<const std::uint64_t> ids,
                                                                      std::span<const std::uint64_t> leave_out) {
  std::vector<std::pair<std::uint64_t, std::int64_t>> offsets;
  for (const auto id : ids) {
    const auto found = lookup(session, id);
    if (!found.clip) continue;
    const auto& clip = *found.clip;
    const bool inside = clip.sync_point >= 0 && clip.sync_point < clip.length;
    const auto anchor = inside ? base::saturating_add(clip.start, clip.sync_point) : clip.start;
    const auto snapped = tssn::snap_to_grid(session, anchor, leave_out);
    offsets.emplace_back(id, base::saturating_sub(snapped, anchor));
  }
  return offsets;
}

std::vector<std::pair<std::uint64_t, std::uint64_t>> midi_clip_owners(const tssn::Session& session,
                                                                      std::span<const std::uint64_t> ids) {
  std::vector<std::pair<std::uint64_t, std::uint64_t>> owners;
  for (const auto id : ids) {
    const auto found = lookup(session, id);
    if (found.clip && found.clip->content.kind == tssn::ClipContent::Kind::Midi)
      owners.emplace_back(found.track->id, id);
  }
  return owners;
}

std::vector<const MoveEntry*> entries_of_track(std::span<const MoveEntry> entries, std::uint64_t track) {
  std::vector<const MoveEntry*> bound;
  for (const auto& entry : entries) {
    if (entry.track == track) bound.push_back(&entry);
  }
  return bound;
}

std::vector<tssn::AutoName> auto_names_in_use(const tssn::Session& session,
                                              std::span<const std::vector<tssn::Clip>> clip_lists) {
  std::vector<tssn::AutoName> names;
  for (const auto& clips : clip_lists) {
    for (const auto& clip : clips) {
      if (!clip.auto_name) continue;
      const auto rule = session.auto_names.find(*clip.auto_name);
      if (rule != session.auto_names.end()) names.push_back(rule->second);
    }
  }
  return names;
}

std::vector<std::pair<std::int64_t, double>> tempo_events_inside(std::span<const time::TempoEvent> events,
                                                                 std::int64_t start, std::int64_t end) {
  std::vector<std::pair<std::int64_t, double>> inside;
  for (const auto& event : events) {
    if (event.tick > start && event.tick < end) inside.emplace_back(event.tick, event.bpm);
  }
  return inside;
}

std::vector<std::int64_t> tempo_ticks_inside(std::span<const time::TempoEvent> events, std::int64_t start,
                                             std::int64_t end) {
  std::vector<std::int64_t> ticks;
  for (const auto& [tick, bpm] : tempo_events_inside(events, start, end)) ticks.push_back(tick);
  return ticks;
}

std::vector<double> positive_intervals(std::span<const std::int64_t> positions) {
  std::vector<double> intervals;
  for (std::size_t i = 1; i < positions.size(); ++i) {
    const auto difference = base::saturating_sub(positions[i], positions[i - 1]);
    if (difference > 0) intervals.push_back(static_cast<double>(difference));
  }
  return intervals;
}

std::vector<std::uint32_t> marker_numbers_in_lanes(std::span<const tssn::MemoryLocation> markers, std::uint8_t top,
                                                   std::uint8_t bottom, std::int64_t start, std::int64_t end) {
  std::vector<std::uint32_t> numbers;
  for (const auto& marker : markers) {
    if (marker.ruler < top || marker.ruler > bottom) continue;
    if (marker.start == start || (marker.start > start && marker.start < end)) numbers.push_back(marker.number);
  }
  return numbers;
}

std::vector<tssn::GainPoint> gain_points_outside(const tssn::Clip& clip, std::span<const tssn::GainPoint> points,
                                                 std::int64_t start, std::int64_t end) {
  const bool ends_before_clip =
      base::saturating_add(clip.start, end) < base::saturating_add(clip.start, clip.length);
  const auto before = base::saturating_sub(start, 1);
  std::vector<tssn::GainPoint> kept;
  for (const auto& point : points) {
    if (point.position < before || (ends_before_clip && point.position > end)) kept.push_back(point);
  }
  return kept;
}

std::vector<tssn::AutomationLane> automation_segment(std::span<const tssn::AutomationLane> lanes, LaneChoice choice,
                                                     std::int64_t start, std::int64_t end) {
  std::vector<tssn::AutomationLane> segments;
  for (const auto& lane : lanes) {
    if (!chosen(lane, choice)) continue;
    tssn::AutomationLane segment;
    segment.param = lane.param;
    segment.enabled = lane.enabled;
    // Points are written through the lane's own rule, so values are clamped into range and a
    // later point at an offset that already holds one replaces it.
    tssn::lane_write_point(segment, 0, tssn::lane_value_at(lane, start, 0.0f));
    for (const auto& point : lane.points) {
      if (point.at > start && point.at < end)
        tssn::lane_write_point(segment, base::saturating_sub(point.at, start), point.value);
    }
    const auto last = base::saturating_sub(base::saturating_sub(end, start), 1);
    tssn::lane_write_point(segment, last, tssn::lane_value_at(lane, base::saturating_sub(end, 1), 0.0f));
    segments.push_back(std::move(segment));
  }
  return segments;
}

std::vector<std::int64_t> running_max(std::span<const std::int64_t> values, std::int64_t first) {
  std::vector<std::int64_t> maxima;
  maxima.reserve(values.size());
  auto current = first;
  for (const auto value : values) {
    current = std::max(current, value);
    maxima.push_back(current);
  }
  return maxima;
}

std::vector<std::int64_t> uncovered_positions(std::span<const tssn::Range> ranges,
                                              std::span<const std::int64_t> max_ends) {
  std::vector<std::int64_t> positions;
  const auto stays = [&](std::int64_t b) {
    // The last range whose start lies strictly below b.
    const auto after = std::lower_bound(ranges.begin(), ranges.end(), b,
                                        [](const tssn::Range& r, std::int64_t p) { return r.start < p; });
    if (after == ranges.begin()) return true;
    const auto index = static_cast<std::size_t>(after - ranges.begin()) - 1;
    return index >= max_ends.size() || b >= max_ends[index];
  };
  for (const auto& range : ranges) {
    if (stays(range.start)) positions.push_back(range.start);
    if (stays(range.end)) positions.push_back(range.end);
  }
  return positions;
}

std::vector<std::int64_t> free_boundaries(std::span<const tssn::Range> ranges,
                                          std::span<const std::int64_t> region_starts,
                                          std::span<const std::int64_t> region_ends) {
  const auto is_free = [&](std::int64_t position) {
    // The last region that starts below the position.
    const auto after = std::lower_bound(region_starts.begin(), region_starts.end(), position);
    if (after == region_starts.begin()) return true;
    const auto index = static_cast<std::size_t>(after - region_starts.begin()) - 1;
    return index >= region_ends.size() || position >= region_ends[index];
  };
  std::vector<std::int64_t> out;
  for (const auto& range : ranges) {
    if (is_free(range.start)) out.push_back(range.start);
    if (is_free(range.end)) out.push_back(range.end);
  }
  return out;
}

}  // namespace tessaphon::engine

// Moving gain between the clips of a track and its volume automation, in both directions. Both
// read the volume automation as it was before the command, so the points they write never feed
// back into the values they compute.
#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

#include "tessaphon/base/numeric.hpp"
#include "tessaphon/engine/cmd/mix/automation_commands.hpp"
#include "tessaphon/tssn/automation_lane.hpp"

namespace tessaphon::engine {

namespace {

// The volume automation before the change, or the fader level where there is none.
struct VolumeBefore {
  std::optional<tssn::AutomationLane> lane;
  float fader = 0.0f;

  float at(std::int64_t position) const { return lane ? tssn::lane_value_at(*lane, position, fader) : fader; }
};

VolumeBefore volume_before(const tssn::Track& track) {
  VolumeBefore before{std::nullopt, track.mixer.volume_db};
  if (const auto* lane = tssn::find_automation_lane(track, tssn::AutoParam{})) before.lane = *lane;
  return before;
}

// A clip's envelope at a clip-relative offset; 0 dB without points.
float envelope_at(const std::vector<tssn::GainPoint>& envelope, std::int64_t offset) {
  return envelope.empty() ? 0.0f : tssn::gain_env_value_at(envelope, offset);
}

std::int64_t clip_stop(const tssn::Clip& clip) { return base::saturating_add(clip.start, clip.length); }

bool has_active_playlist(const tssn::Track& track) { return track.active_playlist < track.playlists.size(); }

}  // namespace

void clip_gain_to_volume_automation(tssn::Track& track, tssn::Range range) {
  const VolumeBefore volume = volume_before(track);
  std::vector<tssn::AutomationPoint> guards;
  std::vector<tssn::AutomationPoint> folded;
  if (has_active_playlist(track) && range.start < range.end) {
    tssn::ClipList& clips = track.playlists[track.active_playlist].clips;
    for (std::size_t i = 0; i < clips.size(); ++i) {
      const tssn::Clip& seen = std::as_const(clips)[i];
      const std::int64_t cs = seen.start;
      const std::int64_t ce = clip_stop(seen);
      if (seen.length <= 0 || !(cs < range.end && range.start < ce)) continue;
      if (cs > 0) guards.push_back({cs - 1, volume.at(cs - 1)});
      guards.push_back({ce, volume.at(ce)});
      std::vector<std::int64_t> positions{cs, ce - 1};
      for (const auto& point : seen.gain_env) {
        const std::int64_t p = base::saturating_add(cs, point.position);
        if (cs < p && p < ce - 1) positions.push_back(p);
      }
      if (volume.lane) {
        for (const auto& point : volume.lane->points) {
          if (cs < point.at && point.at < ce - 1) positions.push_back(point.at);
        }
      }
      for (const std::int64_t p : positions) {
        const float sum = volume.at(p) + seen.gain_db + envelope_at(seen.gain_env, p - cs);
        folded.push_back({p, sum});
      }
      tssn::Clip& clip = clips[i];
      clip.gain_db = 0.0f;
      clip.gain_env.clear();
    }
  }
  // A later write at one position replaces an earlier one, so a clip's own points win over the
  // guard points of its neighbour.
  tssn::AutomationLane& lane = tssn::lane_get_or_insert(track, tssn::AutoParam{});
  for (const auto& point : guards) tssn::lane_write_point(lane, point.at, point.value);
  for (const auto& point : folded) tssn::lane_write_point(lane, point.at, point.value);
}

void volume_automation_to_clip_gain(tssn::Track& track, tssn::Range range) {
  const tssn::AutomationLane* existing = tssn::find_automation_lane(std::as_const(track), tssn::AutoParam{});
  if (existing == nullptr || existing->points.empty()) return;
  const VolumeBefore volume = volume_before(track);
  const float fader = volume.fader;
  const auto& old_points = volume.lane->points;
  const auto deviation = [&](std::int64_t p) { return volume.at(p) - fader; };

  bool all_inside = true;
  if (has_active_playlist(track)) {
    tssn::ClipList& clips = track.playlists[track.active_playlist].clips;
    for (std::size_t i = 0; i < clips.size(); ++i) {
      const tssn::Clip& seen = std::as_const(clips)[i];
      const std::int64_t cs = seen.start;
      const std::int64_t ce = clip_stop(seen);
      if (cs < range.start || ce > range.end) all_inside = false;
      if (seen.length <= 0 || ce <= range.start || cs >= range.end || range.start >= range.end) continue;
      const std::int64_t os = std::max(cs, range.start);
      const std::int64_t oe = std::min(ce, range.end);
      if (os >= oe) continue;
      const auto& env = seen.gain_env;
      const auto env_at = [&](std::int64_t x) { return envelope_at(env, x); };
      const std::int64_t rs = os - cs;
      const std::int64_t re = oe - cs;

      std::vector<tssn::GainPoint> made;
      for (const auto& point : env) {
        if (point.position < rs - 1 || (oe < ce && point.position > re)) made.push_back(point);
      }
      if (rs > 0) made.push_back({rs - 1, env_at(rs - 1)});
      made.push_back({rs, env_at(rs) + deviation(os)});
      for (const auto& point : old_points) {
        if (os < point.at && point.at < oe) made.push_back({point.at - cs, env_at(point.at - cs) + deviation(point.at)});
      }
      for (const auto& point : env) {
        const std::int64_t o = point.position;
        if (rs < o && o < re) made.push_back({o, env_at(o) + deviation(base::saturating_add(cs, o))});
      }
      if (os < oe - 1) made.push_back({re - 1, env_at(re - 1) + deviation(oe - 1)});
      if (oe < ce) made.push_back({re, env_at(re)});

      std::stable_sort(made.begin(), made.end(),
                       [](const tssn::GainPoint& a, const tssn::GainPoint& b) { return a.position < b.position; });
      // Of several points at one offset the last one made stands.
      std::vector<tssn::GainPoint> collapsed;
      for (const auto& point : made) {
        if (!collapsed.empty() && collapsed.back().position == point.position) {
          collapsed.back() = point;
        } else {
          collapsed.push_back(point);
        }
      }
      clips[i].gain_env = std::move(collapsed);
    }
  }

  tssn::AutomationLane& lane = *tssn::find_automation_lane(track, tssn::AutoParam{});
  const bool points_inside = std::all_of(old_points.begin(), old_points.end(), [&](const auto& point) {
    return range.start <= point.at && point.at < range.end;
  });
  if (all_inside && points_inside) {
    tssn::lane_clear_range(lane, range.start, range.end);
    return;
  }
  const float after = volume.at(range.end);
  const float before = range.start >= 1 ? volume.at(range.start - 1) : fader;
  tssn::lane_clear_range(lane, range.start, range.end);
  if (range.start >= 1) tssn::lane_write_point(lane, range.start - 1, before);
  tssn::lane_write_point(lane, range.start, fader);
  if (range.start < range.end - 1) tssn::lane_write_point(lane, range.end - 1, fader);
  tssn::lane_write_point(lane, range.end, after);
}

}  // namespace tessaphon::engine

#include "tessaphon/engine/edit/clip_copies.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "tessaphon/base/numeric.hpp"
#include "tessaphon/engine/session/active_clips.hpp"

namespace tessaphon::engine {

namespace {

}  // namespace

std::vector<tssn::Clip> clips_overlapping_window(std::span<const tssn::Clip> clips, tssn::Range window) {
  return clip_copies_where(clips, [&](const tssn::Clip& c) {
    const auto end = clip_end(c);
    return c.start < end && window.start < end && c.start < window.end && window.start < window.end;
  });
}

std::vector<tssn::Clip> listed_movable_clips(std::span<const tssn::Clip> clips, std::span<const std::uint64_t> ids) {
  return clip_copies_where(clips, [&](const tssn::Clip& c) { return std::ranges::count(ids, c.id) != 0 && !c.time_locked && !c.edit_locked; });
}

std::vector<tssn::Clip> clips_except(std::span<const tssn::Clip> clips, std::uint64_t id) {
  return clip_copies_where(clips, [&](const tssn::Clip& c) { return c.id != id; });
}

std::vector<tssn::Clip> midi_clip_copies(std::span<const tssn::Clip> clips) {
  return clip_copies_where(clips, [](const tssn::Clip& c) { return c.content.kind == tssn::ClipContent::Kind::Midi; });
}

std::vector<tssn::Clip> audio_clips_with_gain(std::span<const tssn::Clip> clips) {
  return clip_copies_where(clips, [](const tssn::Clip& c) {
    return c.content.kind == tssn::ClipContent::Kind::Audio && (!(c.gain_db == 0.0f) || !c.gain_env.empty());
  });
}

std::vector<tssn::Clip> clip_copies_for_fill(std::span<const tssn::Clip> lane, std::int64_t at, std::int64_t fill_end) {
  std::vector<tssn::Clip> copies;
  for (const auto& clip : lane) {
    if (!(base::saturating_add(at, clip.start) < fill_end)) continue;
    tssn::Clip copy = clip;
    if (base::saturating_add(clip_end(copy), at) > fill_end) {
      if (copy.start == std::numeric_limits<std::int64_t>::max()) {
        copy.length = 1;
      } else {
        const auto room = std::clamp(base::saturating_sub(fill_end, at), -tssn::kPositionLimit, tssn::kPositionLimit);
        copy.length = std::clamp<std::int64_t>(base::saturating_sub(room, copy.start), 1, tssn::kPositionLimit);
      }
      if (copy.sync_point < 0 || copy.sync_point >= copy.length) copy.sync_point = 0;
      copy.fade_in.len = std::clamp<std::int64_t>(copy.fade_in.len, 0, copy.length);
      copy.fade_out.len = std::clamp<std::int64_t>(copy.fade_out.len, 0, copy.length);
    }
    copies.push_back(std::move(copy));
  }
  return copies;
}

std::vector<tssn::AutomationPoint> points_in_range(std::span<const tssn::AutomationPoint> points, tssn::Range range) {
  std::vector<tssn::AutomationPoint> copies;
  for (const auto& point : points) {
    if (range.start <= point.at && point.at < range.end) copies.push_back(point);
  }
  return copies;
}

std::vector<tssn::AutomationPoint> points_in_range_relative(std::span<const tssn::AutomationPoint> points,
                                                            tssn::Range range) {
  auto copies = points_in_range(points, range);
  for (auto& point : copies) point.at = base::saturating_sub(point.at, range.start);
  return copies;
}

std::vector<tssn::MemoryLocation> markers_in_range(std::span<const tssn::MemoryLocation> locations, tssn::Range range) {
  std::vector<tssn::MemoryLocation> copies;
  for (const auto& location : locations) {
    if (location.kind != tssn::LocationKind::Marker) continue;
    if (location.start < range.start || location.start >= range.end) continue;
    auto copy = location;
    copy.start = base::saturating_sub(copy.start, range.start);
    copy.end = base::saturating_sub(copy.end, range.start);
    copies.push_back(std::move(copy));
  }
  return copies;
}

std::vector<midi::Note> notes_at_indices(std::span<const midi::Note> notes, std::span<const std::uint64_t> indices) {
  std::vector<midi::Note> copies;
  for (std::size_t i = 0; i < notes.size(); ++i) {
    if (std::ranges::count(indices, i) != 0) copies.push_back(notes[i]);
  }
  return copies;
}

std::vector<tssn::AutoParam> lanes_to_adjust(std::span<const tssn::AutomationLane> lanes, bool pan_only) {
  std::vector<tssn::AutoParam> params;
  for (const auto& lane : lanes) {
    using Kind = tssn::AutoParam::Kind;
    if (!lane.enabled || lane.param.kind == Kind::Mute || lane.param.kind == Kind::SendMute) continue;
    if (pan_only && lane.param.kind != Kind::Pan) continue;
    params.push_back(lane.param);
  }
  return params;
}

}  // namespace tessaphon::engine

#include "tessaphon/engine/edit/list_pruning.hpp"

#include "tessaphon/base/numeric.hpp"
#include "tessaphon/engine/session/active_clips.hpp"
#include "tessaphon/engine/io/path_compare.hpp"

namespace tessaphon::engine {

namespace {

bool within(const tssn::Clip& clip, const tssn::Range& range) {
  return clip.start >= range.start && clip_end(clip) <= range.end;
}

char fold(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

std::size_t remove_clips_in(std::vector<tssn::Clip>& clips, const IdSet& ids) {
  if (ids.empty()) return 0;
  return std::erase_if(clips, [&](const tssn::Clip& c) { return ids.contains(c.id); });
}

std::size_t remove_clips_listed(std::vector<tssn::Clip>& clips,
                                std::span<const std::uint64_t> ids) {
  return std::erase_if(clips, [&](const tssn::Clip& c) { return std::ranges::count(ids, c.id) != 0; });
}

std::size_t remove_clips_of(std::vector<tssn::Clip>& clips, std::span<const tssn::Clip> others) {
  return std::erase_if(clips, [&](const tssn::Clip& c) {
    return std::any_of(others.begin(), others.end(),
                       [&](const tssn::Clip& o) { return o.id == c.id; });
  });
}

std::size_t keep_only_clip(std::vector<tssn::Clip>& clips, std::uint64_t id) {
  return std::erase_if(clips, [&](const tssn::Clip& c) { return c.id != id; });
}

std::size_t take_clips_within(std::vector<tssn::Clip>& clips, std::int64_t from, std::int64_t to,
                              bool respect_locks, std::vector<tssn::Clip>& taken) {
  return extract_where(
      clips,
      [&](const tssn::Clip& c) {
        return within(c, {from, to}) && !(respect_locks && (c.edit_locked || c.time_locked));
      },
      [&](tssn::Clip&& c) {
        c.start = base::saturating_sub(c.start, from);
        taken.push_back(std::move(c));
      });
}

std::size_t remove_clips_within_ranges(std::vector<tssn::Clip>& clips,
                                       std::span<const tssn::Range> ranges, bool sorted_by_end) {
  return std::erase_if(clips, [&](const tssn::Clip& clip) {
    if (!sorted_by_end)
      return std::any_of(ranges.begin(), ranges.end(),
                         [&](const tssn::Range& r) { return within(clip, r); });
    const auto end = clip_end(clip);
    const auto range =
        std::lower_bound(ranges.begin(), ranges.end(), end,
                         [](const tssn::Range& r, std::int64_t e) { return r.end < e; });
    return range != ranges.end() && within(clip, *range);
  });
}

std::size_t remove_notes_at(std::vector<midi::Note>& notes,
                            std::span<const std::uint64_t> indices) {
  std::uint64_t position = 0;
  return std::erase_if(notes, [&](const midi::Note&) { return std::ranges::count(indices, position++) != 0; });
}

std::size_t remove_trim_lanes(std::vector<tssn::AutomationLane>& lanes) {
  return std::erase_if(lanes, [](const tssn::AutomationLane& lane) {
    return lane.param.kind == tssn::AutoParam::Kind::Plugin && lane.param.index == 255 &&
           lane.param.param == "trim";
  });
}

std::size_t remove_unselected_tracks(tssn::TrackList& tracks,
                                     std::span<const std::uint64_t> selected) {
  return tracks.erase_if([&](const tssn::Track& track) {
    return std::ranges::count(selected, track.id) == 0 && track.kind != tssn::TrackKind::Master;
  });
}

std::size_t remove_sources_in(std::vector<tssn::Source>& sources, const IdSet& ids) {
  return std::erase_if(sources, [&](const tssn::Source& s) { return ids.contains(s.id); });
}

std::size_t remove_locations_in(std::vector<tssn::MemoryLocation>& locations, std::int64_t from,
                                std::int64_t to) {
  return std::erase_if(
      locations, [&](const tssn::MemoryLocation& l) { return from <= l.start && l.start < to; });
}

std::size_t remove_group(std::vector<tssn::Group>& groups, std::uint64_t id) {
  return std::erase_if(groups, [&](const tssn::Group& g) { return g.id == id; });
}

std::size_t remove_name(std::vector<std::string>& names, std::string_view name) {
  return std::erase_if(names, [&](const std::string& n) { return n == name; });
}

std::size_t remove_io_name(std::vector<std::string>& names, std::string_view name) {
  return std::erase_if(names,
                       [&](const std::string& n) { return names_match_ignoring_case(n, name); });
}

std::size_t remove_output_named(std::vector<tssn::OutputPath>& outputs, std::string_view name) {
  return std::erase_if(
      outputs, [&](const tssn::OutputPath& o) { return names_match_ignoring_case(o.name, name); });
}

std::size_t remove_bus(std::vector<tssn::Bus>& busses, std::uint64_t id) {
  return std::erase_if(busses, [&](const tssn::Bus& b) { return b.id == id; });
}

std::size_t remove_path(std::vector<std::filesystem::path>& paths,
                        const std::filesystem::path& path) {
  return std::erase_if(paths, [&](const std::filesystem::path& p) { return paths_equal(p, path); });
}

void copy_lane_points_in(const tssn::AutomationLane& lane, std::int64_t from, std::int64_t to,
                         std::int64_t reference, std::vector<LanePoint>& out) {
  for (const auto& point : lane.points) {
    if (from <= point.at && point.at < to)
      out.push_back({lane.param, base::saturating_sub(point.at, reference), point.value});
  }
}

void copy_envelope_outside(std::span<const tssn::GainPoint> envelope, std::int64_t a,
                           std::int64_t b, std::vector<tssn::GainPoint>& out) {
  for (const auto& point : envelope) {
    if (point.position < a || point.position > b) out.push_back(point);
  }
}

bool names_match_ignoring_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (fold(a[i]) != fold(b[i])) return false;
  }
  return true;
}

}  // namespace tessaphon::engine

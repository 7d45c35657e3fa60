#include "tessaphon/tssn/snapping.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>

#include "tessaphon/base/numeric.hpp"
#include "tessaphon/time/counter.hpp"
#include "tessaphon/time/frame_units.hpp"
#include "tessaphon/time/grid.hpp"
#include "tessaphon/tssn/track_creation.hpp"

namespace tessaphon::tssn {
namespace {

using i128 = __int128;
constexpr i128 kI128Max = ~(static_cast<i128>(1) << 127);

// Positions of the clip edges (clips on shown tracks, active playlists, not left out) and of the
// memory locations, unsorted and possibly repeated.
std::vector<std::int64_t> edge_positions(const Session& s,
                                         std::span<const std::uint64_t> leave_out) {
  const std::set<std::uint64_t> excluded(leave_out.begin(), leave_out.end());
  const std::vector<const Clip*> clips = visible_clips_except(s.tracks, excluded);
  std::vector<std::int64_t> out;
  out.reserve(2 * clips.size() + 2 * s.markers.size() + 1);
  for (const Clip* c : clips) {
    out.push_back(c->start);
    out.push_back(base::saturating_add(c->start, c->length));
  }
  for (const MemoryLocation& m : s.markers) {
    out.push_back(m.start);
    if (m.end != m.start) out.push_back(m.end);
  }
  return out;
}

bool in_timecode_time(const time::GridValue& grid) {
  return std::holds_alternative<time::GridFrames>(grid) ||
         std::holds_alternative<time::GridTimecode>(grid);
}

// The offset that takes a position into the grid's own time.
std::int64_t grid_offset(const Session& s) {
  return in_timecode_time(s.edit.grid) ? s.timecode_start : 0;
}

std::uint64_t distance(std::int64_t a, std::int64_t b) {
  return a > b ? static_cast<std::uint64_t>(a) - static_cast<std::uint64_t>(b)
               : static_cast<std::uint64_t>(b) - static_cast<std::uint64_t>(a);
}

}  // namespace

std::int64_t feet_frames_start(const EditState& edit) {
  const auto found = edit.values.find("feet_frames.start");
  if (found == edit.values.end() || !std::isfinite(found->second)) return 0;
  return base::trunc_to_i64(found->second);
}

std::int64_t snap_to_grid(const Session& s, std::int64_t position,
                          std::span<const std::uint64_t> leave_out) {
  if (s.edit.grid_clips_markers) {
    const std::vector<std::int64_t> edges = edge_positions(s, leave_out);
    if (edges.empty()) return position;
    // The nearest edge, the smaller on a tie; the session start wins only when strictly nearer.
    std::int64_t best = edges.front();
    for (const std::int64_t e : edges) {
      const std::uint64_t d = distance(e, position);
      const std::uint64_t best_d = distance(best, position);
      if (d < best_d || (d == best_d && e < best)) best = e;
    }
    return distance(0, position) < distance(best, position) ? 0 : best;
  }
  const time::GridValue& grid = s.edit.grid;
  if (const auto* ff = std::get_if<time::GridFeetFrames>(&grid)) {
    return time::snap_to_frame_unit(ff->step, position, s.sample_rate, s.frame_rate,
                                    feet_frames_start(s.edit));
  }
  const std::int64_t offset = grid_offset(s);
  const std::int64_t at = base::saturating_add(position, offset);
  const std::int64_t f = time::grid_floor(grid, at, s.sample_rate, s.tempo, s.frame_rate);
  const std::int64_t g = time::grid_next(grid, f, s.sample_rate, s.tempo, s.frame_rate);
  const bool earlier = static_cast<i128>(at) - f <= static_cast<i128>(g) - at;
  return base::saturating_sub(earlier ? f : g, offset);
}

std::int64_t snap_to_grid_ex(const Session& s, std::int64_t position,
                             std::span<const std::uint64_t> leave_out) {
  if (s.edit.grid_clips_markers) {
    std::vector<std::int64_t> edges = edge_positions(s, leave_out);
    edges.push_back(0);
    std::optional<std::int64_t> best;
    for (const std::int64_t e : edges) {
      if (e <= position && (!best || e > *best)) best = e;
    }
    return best.value_or(position);
  }
  const time::GridValue& grid = s.edit.grid;
  if (const auto* ff = std::get_if<time::GridFeetFrames>(&grid)) {
    const std::int64_t start = feet_frames_start(s.edit);
    const i128 unit = time::frames_at_rate(ff->step, position, s.sample_rate, s.frame_rate, start);
    return time::frame_unit_start(ff->step, unit, s.sample_rate, s.frame_rate, start);
  }
  const std::int64_t offset = grid_offset(s);
  const std::int64_t f = time::grid_floor(grid, base::saturating_add(position, offset),
                                          s.sample_rate, s.tempo, s.frame_rate);
  return base::saturating_sub(f, offset);
}

std::vector<std::int64_t> session_grid_lines(const Session& s, std::int64_t from, std::int64_t to,
                                             std::size_t max_count) {
  if (s.edit.grid_clips_markers) {
    std::vector<std::int64_t> lines = edge_positions(s, {});
    std::erase_if(lines, [&](std::int64_t p) { return p < from || p >= to; });
    if (from <= 0 && 0 < to) lines.push_back(0);
    std::sort(lines.begin(), lines.end());
    lines.erase(std::unique(lines.begin(), lines.end()), lines.end());
    if (lines.size() <= max_count) return lines;
    if (max_count <= 1) {
      lines.resize(max_count);
      return lines;
    }
    // Spread over the range: the first position of each of `max_count` equal buckets.
    const i128 n = max_count;
    const i128 span = std::max<i128>(static_cast<i128>(to) - from, 1);
    constexpr i128 kI64Max = std::numeric_limits<std::int64_t>::max();
    auto bucket = [&](std::int64_t p) {
      const i128 into = static_cast<i128>(p) - from;
      // Most products fit 64 bits, where division is far cheaper than in 128.
      if (span <= kI64Max && into <= kI64Max / n) {
        return static_cast<i128>(static_cast<std::int64_t>(into * n) /
                                 static_cast<std::int64_t>(span));
      }
      const i128 product = into > kI128Max / n ? kI128Max : into * n;
      return product / span;
    };
    std::vector<std::int64_t> kept;
    i128 last_bucket = -1;
    for (const std::int64_t p : lines) {
      const i128 b = bucket(p);
      if (kept.empty() || b != last_bucket) {
        kept.push_back(p);
        last_bucket = b;
      }
    }
    return kept;
  }
  const time::GridValue& grid = s.edit.grid;
  if (const auto* ff = std::get_if<time::GridFeetFrames>(&grid)) {
    return time::frame_unit_boundaries(ff->step, from, to, s.sample_rate, s.frame_rate,
                                       feet_frames_start(s.edit), max_count);
  }
  const std::int64_t offset = grid_offset(s);
  std::vector<std::int64_t> lines =
      time::grid_lines(grid, base::saturating_add(from, offset), base::saturating_add(to, offset),
                       s.sample_rate, s.tempo, s.frame_rate, max_count);
  for (std::int64_t& p : lines) p = base::saturating_sub(p, offset);
  return lines;
}

std::expected<std::int64_t, time::TimeError> parse_session_time(const Session& s,
                                                                std::string_view text,
                                                                time::TimeFormat format) {
  return time::parse_counter_text(text, format, s.sample_rate, s.tempo, s.frame_rate,
                                  s.timecode_start, feet_frames_start(s.edit));
}

std::string format_session_time(const Session& s, std::int64_t position, time::TimeFormat format) {
  return time::format_time(position, format, s.sample_rate, s.tempo, s.frame_rate, s.timecode_start,
                           feet_frames_start(s.edit));
}

std::vector<std::int64_t> grid_boundaries(const Session& s, std::int64_t from, std::int64_t to,
                                          std::size_t max_count) {
  if (!s.edit.grid_clips_markers) return session_grid_lines(s, from, to, max_count);
  std::vector<std::int64_t> lines;
  if (from <= 0 && 0 < to) lines.push_back(0);
  for (const Track& track : s.tracks) {
    if (track.active_playlist >= track.playlists.size()) continue;
    for (const Clip& c : track.playlists[track.active_playlist].clips) {
      lines.push_back(c.start);
      lines.push_back(base::saturating_add(c.start, c.length));
    }
  }
  for (const MemoryLocation& m : s.markers) {
    lines.push_back(m.start);
    lines.push_back(m.end);
  }
  std::erase_if(lines, [&](std::int64_t p) { return p < from || p >= to; });
  std::sort(lines.begin(), lines.end());
  lines.erase(std::unique(lines.begin(), lines.end()), lines.end());
  return lines;
}

}  // namespace tessaphon::tssn

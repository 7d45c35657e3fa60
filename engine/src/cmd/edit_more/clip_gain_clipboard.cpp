#include "tessaphon/engine/cmd/edit_more/clip_gain_clipboard.hpp"

#include <algorithm>
#include <vector>

#include <nlohmann/json.hpp>

#include "tessaphon/base/numeric.hpp"
#include "tessaphon/engine/cmd/edit/clipboard_commands.hpp"
#include "tessaphon/engine/core/arguments.hpp"
#include "tessaphon/engine/core/engine.hpp"
#include "tessaphon/engine/edit/edit_refusal.hpp"
#include "tessaphon/engine/edit/edit_rules.hpp"
#include "tessaphon/engine/edit/timeline_values.hpp"
#include "tessaphon/engine/session/active_clips.hpp"

namespace tessaphon::engine {
namespace {

// The clip's absolute gain curve over [s, e) of the timeline, positions relative to `origin`.
void add_gain_under(std::vector<tssn::GainPoint>& out, const tssn::Clip& clip, std::int64_t s, std::int64_t e,
                    std::int64_t origin) {
  const std::int64_t last = e - 1;
  out.push_back({s - origin, clip_gain_at(clip, s - clip.start)});
  for (const auto& point : clip.gain_env) {
    const std::int64_t at = base::saturating_add(clip.start, point.position);
    if (s < at && at < last) out.push_back({at - origin, clip_gain_at(clip, point.position)});
  }
  out.push_back({last - origin, clip_gain_at(clip, last - clip.start)});
}

std::expected<Json, CommandError> copy_clip_gain(Engine& engine, const Json& args, std::string_view command) {
  const auto tracks = resolve_tracks(engine, command, args);
  if (!tracks) return std::unexpected(tracks.error());
  const auto range = resolve_range(engine, command, args);
  if (!range) return std::unexpected(range.error());
  if (range->start >= range->end) return std::unexpected(command_error(command, "the selection is empty"));
  const auto& session = engine.session();
  Clipboard board;
  std::uint64_t points = 0;
  for (const auto id : *tracks) {
    std::vector<tssn::GainPoint> list;
    if (const tssn::Playlist* playlist = find_active_playlist(session, id); playlist != nullptr) {
      for (const auto& clip : playlist->clips) {
        const std::int64_t s = std::max(range->start, clip.start);
        const std::int64_t e = std::min(clip_end(clip), range->end);
        if (s < e) add_gain_under(list, clip, s, e, range->start);
      }
    }
    std::ranges::stable_sort(list, {}, &tssn::GainPoint::position);
    const auto repeated = std::ranges::unique(list, {}, &tssn::GainPoint::position);
    list.erase(repeated.begin(), repeated.end());
    points += list.size();
    board.clip_gain.push_back(std::move(list));
  }
  board.length = base::saturating_sub(range->end, range->start);
  const std::int64_t length = board.length;
  engine.clipboard = std::move(board);
  Json answer = Json::object();
  add_field(answer, "points", points);
  add_field(answer, "length", length);
  return answer;
}

// The clip's new curve: its own gain outside [s, e] (offsets in the clip) held by a point on
// each side of the span, and the copied points that land inside.
std::vector<tssn::GainPoint> pasted_curve(const tssn::Clip& clip, std::int64_t s, std::int64_t e,
                                          const std::vector<tssn::GainPoint>& copied, std::int64_t shift) {
  std::vector<tssn::GainPoint> points;
  for (const auto& point : clip.gain_env) points.push_back({point.position, clip_gain_at(clip, point.position)});
  points.push_back({0, clip_gain_at(clip, 0)});
  points.push_back({clip.length, clip_gain_at(clip, clip.length)});
  std::erase_if(points, [&](const tssn::GainPoint& p) { return p.position >= s && p.position <= e; });
  if (s > 0) points.push_back({s - 1, clip_gain_at(clip, s - 1)});
  if (e < clip.length) points.push_back({e, clip_gain_at(clip, e)});
  for (const auto& point : copied) {
    const std::int64_t q = base::saturating_add(point.position, shift);
    if (s <= q && q < e) points.push_back({q, point.value});
  }
  return points;
}

}  // namespace

std::optional<std::string> needs_copied_clip_gain(const Engine& engine) {
  if (engine.clipboard.clip_gain.empty()) return std::string("no clip gain has been copied");
  return std::nullopt;
}

std::expected<Json, CommandError> edit_copy_clip_gain_command(Engine& engine, const Json& args) {
  return copy_clip_gain(engine, args, "edit.copy_clip_gain");
}

std::expected<Json, CommandError> edit_cut_clip_gain_command(Engine& engine, const Json& args) {
  if (auto copied = copy_clip_gain(engine, args, "edit.cut_clip_gain"); !copied) return copied;
  return edit_clear_clip_gain_command(engine, args);
}

std::expected<Json, CommandError> edit_paste_clip_gain_command(Engine& engine, const Json& args) {
  constexpr std::string_view kName = "edit.paste_clip_gain";
  const auto tracks = resolve_tracks(engine, kName, args);
  if (!tracks) return std::unexpected(tracks.error());
  const auto at = parse_position_arg(engine, kName, args, "at");
  if (!at) return std::unexpected(at.error());
  const std::int64_t paste_at = at->value_or(engine.session().edit.selection.start);
  const std::int64_t paste_end = base::saturating_add(paste_at, std::max<std::int64_t>(engine.clipboard.length, 1));
  const std::int64_t span_start = std::min(paste_at, paste_end);
  const std::int64_t span_end = std::max(paste_at, paste_end);
  const auto lists = engine.clipboard.clip_gain;
  auto& session = engine.session_mut();
  std::uint64_t changed = 0;
  for (std::size_t i = 0; i < tracks->size() && !lists.empty(); ++i) {
    const auto& copied = lists[i % lists.size()];
    tssn::Playlist* playlist = active_playlist_mut(session, (*tracks)[i]);
    if (playlist == nullptr) continue;
    for (auto& clip : playlist->clips.mut()) {
      const std::int64_t end = clip_end(clip);
      if (!(clip.start < end && clip.start < span_end && span_start < end)) continue;
      const std::int64_t s = std::max(span_start, clip.start) - clip.start;
      const std::int64_t e = std::min(end, span_end) - clip.start;
      set_clip_gain_points(clip, pasted_curve(clip, s, e, copied, base::saturating_sub(paste_at, clip.start)));
      ++changed;
    }
  }
  Json answer = Json::object();
  add_field(answer, "clips", changed);
  return answer;
}

}  // namespace tessaphon::engine

#include "tessaphon/engine/cmd/edit_more/clip_spacing_commands.hpp"

#include <algorithm>
#include <optional>
#include <set>
#include <vector>

#include <fmt/core.h>
#include <nlohmann/json.hpp>

#include "tessaphon/base/numeric.hpp"
#include "tessaphon/engine/core/arguments.hpp"
#include "tessaphon/engine/core/engine.hpp"
#include "tessaphon/engine/edit/clip_moves.hpp"
#include "tessaphon/engine/edit/edit_refusal.hpp"
#include "tessaphon/engine/edit/edit_rules.hpp"
#include "tessaphon/engine/edit/timeline_edit.hpp"
#include "tessaphon/engine/session/active_clips.hpp"

namespace tessaphon::engine {
namespace {

// The chosen clips of the track's active playlist, taken off it and laid out from the first
// one's start; nothing changes when fewer than two are chosen there.
std::vector<PlacedClip> spaced_clips(tssn::Session& session, std::uint64_t track, const std::set<std::uint64_t>& ids,
                                     std::int64_t gap, bool end_to_start) {
  const tssn::Playlist* playlist = find_active_playlist(session, track);
  if (playlist == nullptr) return {};
  std::vector<tssn::Clip> chosen;
  for (const auto& clip : playlist->clips) {
    if (ids.contains(clip.id)) chosen.push_back(clip);
  }
  if (chosen.size() < 2) return {};
  std::ranges::sort(chosen, [](const tssn::Clip& a, const tssn::Clip& b) {
    return a.start != b.start ? a.start < b.start : a.id < b.id;
  });
  std::erase_if(active_playlist_mut(session, track)->clips.mut(),
                [&](const tssn::Clip& clip) { return ids.contains(clip.id); });
  std::vector<PlacedClip> placed;
  std::int64_t at = chosen.front().start;
  for (auto& clip : chosen) {
    clip.start = std::max<std::int64_t>(at, 0);
    at = base::saturating_add(base::saturating_add(clip.start, end_to_start ? clip.length : 0), gap);
    placed.push_back({track, std::move(clip)});
  }
  return placed;
}

enum class Neighbour : std::uint8_t { Next, Previous };

// How far the clip must move to touch its neighbour on the track, or nothing.
std::optional<std::int64_t> snap_delta(const tssn::Playlist& playlist, const tssn::Clip& clip, Neighbour side) {
  std::optional<std::int64_t> meet;
  for (const auto& other : playlist.clips) {
    if (other.id == clip.id) continue;
    if (side == Neighbour::Next) {
      if (other.start >= clip_end(clip) && (!meet || other.start < *meet)) meet = other.start;
    } else {
      const std::int64_t end = clip_end(other);
      if (end <= clip.start && (!meet || end > *meet)) meet = end;
    }
  }
  if (!meet) return std::nullopt;
  const std::int64_t from = side == Neighbour::Next ? clip_end(clip) : clip.start;
  if (*meet == from) return std::nullopt;
  return base::saturating_sub(*meet, from);
}

std::expected<Json, CommandError> snap_to_neighbour(Engine& engine, const Json& args, Neighbour side) {
  const auto ids = resolve_clips(engine, args);
  auto& session = engine.session_mut();
  std::vector<std::pair<std::uint64_t, std::int64_t>> order;
  for (const auto id : ids) {
    if (const auto found = tssn::find_clip_by_id(session, id)) order.emplace_back(id, found->clip->start);
  }
  std::ranges::stable_sort(order, [&](const auto& a, const auto& b) {
    return side == Neighbour::Next ? a.second > b.second : a.second < b.second;
  });
  std::uint64_t moved = 0;
  for (const auto& [id, start] : order) {
    const auto found = tssn::find_clip_by_id(session, id);
    if (!found) continue;
    const auto delta = snap_delta(*find_active_playlist(session, found->track), *found->clip, side);
    if (!delta) continue;
    const std::uint64_t one[] = {id};
    moved += move_clips_by(session, one, *delta, {});
  }
  Json answer = Json::object();
  add_field(answer, "moved", moved);
  return answer;
}

}  // namespace

std::expected<Json, CommandError> edit_space_clips_command(Engine& engine, const Json& args) {
  constexpr std::string_view kName = "edit.space_clips";
  const auto ids = resolve_clips(engine, args);
  const auto gap_arg = parse_position_arg(engine, kName, args, "gap");
  if (!gap_arg) return std::unexpected(gap_arg.error());
  const std::int64_t gap = gap_arg->value_or(0);
  bool end_to_start = true;
  if (const auto mode = param_str(args, "mode")) {
    if (*mode == "start_to_start") {
      end_to_start = false;
    } else if (*mode != "end_to_start") {
      return std::unexpected(command_error_owned(kName, fmt::format("unknown mode `{}`", *mode)));
    }
  }
  if (ids.size() < 2) return std::unexpected(command_error(kName, "select two or more clips"));
  const std::set<std::uint64_t> chosen(ids.begin(), ids.end());
  auto& session = engine.session_mut();
  std::vector<std::uint64_t> track_ids;
  for (const auto& track : session.tracks) track_ids.push_back(track.id);
  std::uint64_t placed = 0;
  for (const auto track : track_ids) {
    auto laid = spaced_clips(session, track, chosen, gap, end_to_start);
    placed += laid.size();
    place_clips(session, std::move(laid));
  }
  Json answer = Json::object();
  add_field(answer, "clips", placed);
  add_field(answer, "gap", gap);
  return answer;
}

std::expected<Json, CommandError> edit_snap_next_command(Engine& engine, const Json& args) {
  return snap_to_neighbour(engine, args, Neighbour::Next);
}

std::expected<Json, CommandError> edit_snap_previous_command(Engine& engine, const Json& args) {
  return snap_to_neighbour(engine, args, Neighbour::Previous);
}

}  // namespace tessaphon::engine

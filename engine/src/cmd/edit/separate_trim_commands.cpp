#include "tessaphon/engine/cmd/edit/separate_trim_commands.hpp"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "tessaphon/base/numeric.hpp"
#include "tessaphon/engine/cmd/tab/transient_positions.hpp"
#include "tessaphon/engine/core/arguments.hpp"
#include "tessaphon/engine/core/engine.hpp"
#include "tessaphon/engine/edit/clip_trims.hpp"
#include "tessaphon/engine/edit/edit_refusal.hpp"
#include "tessaphon/engine/edit/edit_rules.hpp"
#include "tessaphon/engine/edit/separate_heal.hpp"
#include "tessaphon/engine/edit/timeline_edit.hpp"
#include "tessaphon/engine/session/active_clips.hpp"
#include "tessaphon/tssn/snapping.hpp"

namespace tessaphon::engine {

namespace {

using Result = std::expected<Json, CommandError>;

constexpr std::size_t kMaxGridCuts = 10'000;

Json count_answer(std::string_view key, std::size_t count) {
  Json answer = Json::object();
  answer[std::string(key)] = count;
  return answer;
}

struct TracksAndRange {
  std::vector<std::uint64_t> tracks;
  tssn::Range range;
};

std::expected<TracksAndRange, CommandError> tracks_then_range(const Engine& engine, std::string_view name,
                                                              const Json& args) {
  auto tracks = resolve_tracks(engine, name, args);
  if (!tracks) return std::unexpected(tracks.error());
  const auto range = resolve_range(engine, name, args);
  if (!range) return std::unexpected(range.error());
  return TracksAndRange{std::move(*tracks), *range};
}

Result trim_to_insertion(Engine& engine, const Json& args, bool start_side) {
  constexpr std::string_view kName = "edit.trim";
  const auto tracks = resolve_tracks(engine, kName, args);
  if (!tracks) return std::unexpected(tracks.error());
  const auto at = parse_position_arg(engine, kName, args, "at");
  if (!at) return std::unexpected(at.error());
  const std::int64_t position = at->value_or(engine.session().edit.selection.start);
  auto& session = engine.session_mut();
  std::size_t trimmed = 0;
  for (const auto id : *tracks) {
    if (start_side) {
      trimmed += trim_starts_to(session, id, position);
      continue;
    }
    const tssn::Playlist* read = find_active_playlist(session, id);
    if (read == nullptr) continue;
    const auto trims = [&](const tssn::Clip& c) { return !clip_locked(c) && c.start < position && position < clip_end(c); };
    if (std::none_of(read->clips.begin(), read->clips.end(), trims)) continue;
    for (auto& clip : active_playlist_mut(session, id)->clips.mut()) {
      if (!trims(clip)) continue;
      const std::int64_t end = std::max(bounded_start(position), base::saturating_add(clip.start, 1));
      clip.length = std::min(base::saturating_sub(end, clip.start), tssn::kPositionLimit);
      limit_to_length(clip);
      ++trimmed;
    }
  }
  return count_answer("trimmed", trimmed);
}

}  // namespace

Result edit_separate_command(Engine& engine, const Json& args) {
  constexpr std::string_view kName = "edit.separate";
  const auto tracks = resolve_tracks(engine, kName, args);
  if (!tracks) return std::unexpected(tracks.error());
  const auto at = parse_position_arg(engine, kName, args, "at");
  if (!at) return std::unexpected(at.error());
  std::vector<std::int64_t> positions;
  if (*at) {
    positions.push_back(**at);
  } else {
    const auto range = resolve_range(engine, kName, args);
    if (!range) return std::unexpected(range.error());
    positions.push_back(range->start);
    if (range->start < range->end) positions.push_back(range->end);
  }
  auto& session = engine.session_mut();
  std::size_t separated = 0;
  for (const auto id : *tracks) {
    for (const auto position : positions) separated += separate_at(session, id, position);
  }
  return count_answer("separated", separated);
}

Result edit_separate_on_grid_command(Engine& engine, const Json& args) {
  constexpr std::string_view kName = "edit.separate_on_grid";
  const auto targets = tracks_then_range(engine, kName, args);
  if (!targets) return std::unexpected(targets.error());
  auto& session = engine.session_mut();
  const auto positions = tssn::grid_boundaries(session, targets->range.start, targets->range.end, kMaxGridCuts + 1);
  if (positions.size() > kMaxGridCuts) {
    return std::unexpected(command_error(kName, "the range contains more than 10,000 grid boundaries"));
  }
  std::size_t separated = 0;
  for (const auto id : targets->tracks) {
    for (const auto position : positions) separated += separate_at(session, id, position);
  }
  return count_answer("separated", separated);
}

Result edit_separate_at_transients_command(Engine& engine, const Json& args) {
  constexpr std::string_view kName = "edit.separate_at_transients";
  const auto targets = tracks_then_range(engine, kName, args);
  if (!targets) return std::unexpected(targets.error());
  float sensitivity = 0.5f;
  if (const Json* value = param_get(args, "sensitivity"); value != nullptr && value->is_number()) {
    const auto number = static_cast<float>(value->get<double>());
    sensitivity = std::isfinite(number) ? std::clamp(number, 0.0f, 1.0f) : 0.5f;
  }
  auto& session = engine.session_mut();
  std::size_t separated = 0;
  for (const auto id : targets->tracks) {
    const auto positions =
        transient_positions(session, id, targets->range.start, targets->range.end, sensitivity);
    for (const auto position : positions) separated += separate_at(session, id, position);
  }
  return count_answer("separated", separated);
}

Result edit_heal_command(Engine& engine, const Json& args) {
  const auto targets = tracks_then_range(engine, "edit.heal", args);
  if (!targets) return std::unexpected(targets.error());
  auto [start, end] = targets->range;
  if (start >= end) {
    // A splice at the insertion point itself heals.
    end = base::saturating_add(start, 1);
    start = base::saturating_sub(start, 1);
  }
  auto& session = engine.session_mut();
  std::size_t healed = 0;
  for (const auto id : targets->tracks) healed += heal_clips(session, id, start, end);
  return count_answer("healed", healed);
}

Result edit_trim_to_selection_command(Engine& engine, const Json& args) {
  const auto targets = tracks_then_range(engine, "edit.trim_to_selection", args);
  if (!targets) return std::unexpected(targets.error());
  auto& session = engine.session_mut();
  std::size_t trimmed = 0;
  for (const auto id : targets->tracks) trimmed += trim_to_range(session, id, targets->range.start, targets->range.end);
  return count_answer("trimmed", trimmed);
}

Result edit_trim_start_to_insertion_command(Engine& engine, const Json& args) {
  return trim_to_insertion(engine, args, true);
}

Result edit_trim_end_to_insertion_command(Engine& engine, const Json& args) {
  return trim_to_insertion(engine, args, false);
}

Result edit_trim_clip_command(Engine& engine, const Json& args) {
  constexpr std::string_view kName = "edit.trim_clip";
  const auto clip = require_clip_id(args, kName);
  if (!clip) return std::unexpected(clip.error());
  const auto start = parse_position_arg(engine, kName, args, "start");
  if (!start) return std::unexpected(start.error());
  const auto end = parse_position_arg(engine, kName, args, "end");
  if (!end) return std::unexpected(end.error());
  if (!*start && !*end) return std::unexpected(command_error(kName, "pass `start` and/or `end`"));
  // Looked for before the session is taken, so that a refusal leaves no trace at all.
  const auto found = tssn::find_clip_by_id(engine.session(), *clip);
  if (!found || found->clip->edit_locked) {
    return std::unexpected(command_error(kName, "no such clip, or it is edit-locked"));
  }
  const bool shuffle = engine.session().edit.edit_mode == tssn::EditMode::Shuffle;
  const auto trimmed = trim_clip_edges(engine.session_mut(), *clip, *start, *end, shuffle);
  if (!trimmed) return std::unexpected(command_error(kName, "no such clip, or it is edit-locked"));
  Json answer = Json::object();
  answer["start"] = trimmed->start;
  answer["end"] = clip_end(*trimmed);
  return answer;
}

}  // namespace tessaphon::engine

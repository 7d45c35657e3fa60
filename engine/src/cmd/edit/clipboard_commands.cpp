// The clipboard belongs to the engine: cut and copy replace it whole, a paste stores back the
// copy it prepared (its automatic-name keys then match the session), and nothing else touches it.
#include "tessaphon/engine/cmd/edit/clipboard_commands.hpp"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "tessaphon/base/numeric.hpp"
#include "tessaphon/engine/core/arguments.hpp"
#include "tessaphon/engine/core/engine.hpp"
#include "tessaphon/engine/edit/clip_copies.hpp"
#include "tessaphon/engine/edit/clip_paste.hpp"
#include "tessaphon/engine/edit/clipboard_auto_names.hpp"
#include "tessaphon/engine/edit/edit_refusal.hpp"
#include "tessaphon/engine/edit/edit_rules.hpp"
#include "tessaphon/engine/edit/timeline_edit.hpp"
#include "tessaphon/engine/edit/track_range_copy.hpp"
#include "tessaphon/engine/session/active_clips.hpp"
#include "tessaphon/tssn/automation_lane.hpp"
#include "tessaphon/tssn/snapping.hpp"

namespace tessaphon::engine {

namespace {

using Result = std::expected<Json, CommandError>;

constexpr std::size_t kMaxRepeats = 10'000;

Result cut_or_copy(Engine& engine, const Json& args, bool cut, std::string_view name) {
  const auto tracks = resolve_tracks(engine, name, args);
  if (!tracks) return std::unexpected(tracks.error());
  const auto range = resolve_range(engine, name, args);
  if (!range) return std::unexpected(range.error());
  if (range->start >= range->end) return std::unexpected(command_error(name, "selection is empty"));
  const auto& session = engine.session();
  Clipboard board;
  board.length = base::saturating_sub(range->end, range->start);
  board.grid_offset = base::saturating_sub(range->start, tssn::snap_to_grid_ex(session, range->start, {}));
  std::size_t count = 0;
  for (const auto id : *tracks) {
    auto copies = copy_track_range(session, id, range->start, range->end);
    if (cut) std::erase_if(copies, [](const tssn::Clip& c) { return clip_locked(c); });
    count += copies.size();
    board.clips.push_back(std::move(copies));
    std::vector<tssn::AutomationLane> lanes;
    if (const tssn::Track* track = find_track(session, id)) {
      for (const auto& lane : track->automation) {
        lanes.push_back({lane.param, points_in_range_relative(lane.points, *range), lane.enabled});
      }
    }
    board.automation.push_back(std::move(lanes));
  }
  collect_clipboard_auto_names(board, session);
  board.markers = markers_in_range(session.markers, *range);
  if (cut) {
    const bool ripple = session.edit.edit_mode == tssn::EditMode::Shuffle;
    const bool with_automation = session.edit.automation_follows_edit;
    auto& writable = engine.session_mut();
    for (const auto id : *tracks) remove_range_on_track(writable, id, range->start, range->end, ripple, with_automation);
    writable.edit.selection = {range->start, range->start};
    board.cut_at = range->start;
  }
  engine.clipboard = std::move(board);
  Json answer = Json::object();
  answer["clips"] = count;
  answer["length"] = engine.clipboard.length;
  return answer;
}

// A copy of the clipboard whose automatic-name keys point at records of the session.
Clipboard clipboard_for_paste(Engine& engine) {
  Clipboard copy = engine.clipboard;
  const bool names = std::any_of(copy.clips.begin(), copy.clips.end(), [](const std::vector<tssn::Clip>& list) {
    return std::any_of(list.begin(), list.end(), [](const tssn::Clip& c) { return c.auto_name.has_value(); });
  });
  if (names) merge_clipboard_auto_names(copy, engine.session_mut());
  return copy;
}

Result clear_automation_of_kind(Engine& engine, const Json& args, std::optional<tssn::AutoParam::Kind> kind) {
  constexpr std::string_view kName = "edit.clear_automation";
  const auto tracks = resolve_tracks(engine, kName, args);
  if (!tracks) return std::unexpected(tracks.error());
  const auto range = resolve_range(engine, kName, args);
  if (!range) return std::unexpected(range.error());
  auto& session = engine.session_mut();
  std::size_t removed = 0;
  for (const auto id : *tracks) {
    tssn::Track* track = find_track_mut(session, id);
    if (track == nullptr) continue;
    for (auto& lane : track->automation) {
      if (kind && lane.param.kind != *kind) continue;
      removed += tssn::lane_clear_range(lane, range->start, range->end);
    }
  }
  Json answer = Json::object();
  answer["points_removed"] = removed;
  return answer;
}

}  // namespace

void remove_range_on_track(tssn::Session& session, std::uint64_t track, std::int64_t start, std::int64_t end,
                           bool ripple, bool with_automation) {
  if (with_automation && start < end) {
    const tssn::Track* read = find_track(session, track);
    if (read != nullptr && !read->automation.empty()) {
      for (auto& lane : find_track_mut(session, track)->automation) tssn::lane_clear_range(lane, start, end);
    }
  }
  clear_range(session, track, start, end, ripple, true);
}

Result edit_cut_command(Engine& engine, const Json& args) { return cut_or_copy(engine, args, true, "edit.cut"); }

Result edit_copy_command(Engine& engine, const Json& args) { return cut_or_copy(engine, args, false, "edit.copy"); }

Result edit_paste_command(Engine& engine, const Json& args) {
  constexpr std::string_view kName = "edit.paste";
  const auto tracks = resolve_tracks(engine, kName, args);
  if (!tracks) return std::unexpected(tracks.error());
  const auto at = parse_position_arg(engine, kName, args, "at");
  if (!at) return std::unexpected(at.error());
  Clipboard board = clipboard_for_paste(engine);
  const auto& edit = engine.session().edit;
  const tssn::Range selection = edit.selection;
  std::int64_t position = selection.start;
  if (*at) {
    position = **at;
  } else if (edit.edit_mode == tssn::EditMode::GridRelative) {
    const bool back_in_place =
        selection.start == selection.end && board.cut_at && *board.cut_at == selection.start;
    if (!back_in_place) {
      position = base::saturating_add(tssn::snap_to_grid_ex(engine.session(), selection.start, {}), board.grid_offset);
    }
  }
  const bool insert = edit.edit_mode == tssn::EditMode::Shuffle && !board.automation_only;
  const bool replace = !*at && selection.start < selection.end && insert;
  const bool follows = edit.automation_follows_edit;
  auto& session = engine.session_mut();
  const std::int64_t length = board.length;
  const std::size_t lists = board.clips.size();
  const std::size_t lanes = board.automation.size();
  std::size_t pasted = 0;
  for (std::size_t i = 0; i < tracks->size(); ++i) {
    const std::uint64_t id = (*tracks)[i];
    const std::size_t list = i % std::max<std::size_t>(lists, 1);
    if (list >= lists) continue;
    if (replace) remove_range_on_track(session, id, selection.start, selection.end, true, follows);
    auto ids = paste_clips(session, id, position, board.clips[list], length, insert);
    if (!ids) return std::unexpected(command_error_owned(kName, std::move(ids.error())));
    pasted += ids->size();
    const std::size_t lane_list = i % std::max<std::size_t>(lanes, 1);
    if (!follows || lane_list >= lanes || find_track(session, id) == nullptr) continue;
    tssn::Track* track = find_track_mut(session, id);
    for (const auto& copied : board.automation[lane_list]) {
      auto& lane = tssn::lane_get_or_insert(*track, copied.param);
      if (copied.points.empty()) continue;
      tssn::lane_clear_range(lane, position, base::saturating_add(position, length));
      for (const auto& point : copied.points) {
        tssn::lane_write_point(lane, base::saturating_add(position, point.at), point.value);
      }
    }
  }
  const std::int64_t other_end = base::saturating_add(position, length);
  session.edit.selection = {std::min(position, other_end), std::max(position, other_end)};
  engine.clipboard = std::move(board);
  Json answer = Json::object();
  answer["pasted"] = pasted;
  return answer;
}

Result edit_clear_command(Engine& engine, const Json& args) {
  constexpr std::string_view kName = "edit.clear";
  const auto tracks = resolve_tracks(engine, kName, args);
  if (!tracks) return std::unexpected(tracks.error());
  const auto range = resolve_range(engine, kName, args);
  if (!range) return std::unexpected(range.error());
  const auto clips = resolve_clips(engine, args);
  const bool ripple = engine.session().edit.edit_mode == tssn::EditMode::Shuffle;
  auto& session = engine.session_mut();
  std::size_t removed = 0;
  if (range->start >= range->end && !clips.empty()) {
    removed = delete_clips(session, clips, ripple);
    session.edit.selected_clips.clear();
  } else {
    for (const auto id : *tracks) removed += clear_range(session, id, range->start, range->end, ripple, true).size();
  }
  Json answer = Json::object();
  answer["removed"] = removed;
  return answer;
}

Result edit_clear_clip_gain_command(Engine& engine, const Json& args) {
  const auto ids = resolve_clips(engine, args);
  auto& session = engine.session_mut();
  for (const auto id : ids) {
    const auto found = tssn::find_clip_by_id(session, id);
    if (!found) continue;
    auto& clips = active_playlist_mut(session, found->track)->clips.mut();
    const auto it = std::find_if(clips.begin(), clips.end(), [&](const tssn::Clip& c) { return c.id == id; });
    it->gain_db = 0.0f;
    it->gain_env.clear();
  }
  Json answer = Json::object();
  answer["clips"] = ids.size();
  return answer;
}

Result edit_clear_all_automation_command(Engine& engine, const Json& args) {
  return clear_automation_of_kind(engine, args, std::nullopt);
}

Result edit_clear_pan_automation_command(Engine& engine, const Json& args) {
  return clear_automation_of_kind(engine, args, tssn::AutoParam::Kind::Pan);
}

Result edit_clear_plugin_automation_command(Engine& engine, const Json& args) {
  return clear_automation_of_kind(engine, args, tssn::AutoParam::Kind::Plugin);
}

Result edit_paste_repeat_to_fill_command(Engine& engine, const Json& args) {
  constexpr std::string_view kName = "edit.paste_repeat_to_fill";
  const auto range = resolve_range(engine, kName, args);
  if (!range) return std::unexpected(range.error());
  const auto tracks = resolve_tracks(engine, kName, args);
  if (!tracks) return std::unexpected(tracks.error());
  const std::int64_t step = std::max<std::int64_t>(engine.clipboard.length, 1);
  Clipboard board = clipboard_for_paste(engine);
  auto& session = engine.session_mut();
  const std::size_t lists = board.clips.size();
  std::size_t placed = 0;
  if (range->start < range->end) {
    for (std::int64_t at = range->start; placed < kMaxRepeats; at = base::saturating_add(at, step)) {
      for (std::size_t i = 0; i < tracks->size(); ++i) {
        const std::size_t list = i % std::max<std::size_t>(lists, 1);
        if (list >= lists) continue;
        auto fitting = clip_copies_for_fill(board.clips[list], at, range->end);
        const std::int64_t length = std::min(base::saturating_sub(range->end, at), step);
        (void)paste_clips(session, (*tracks)[i], at, std::move(fitting), length, false);
      }
      ++placed;
      if (base::saturating_add(at, step) >= range->end) break;
    }
  }
  engine.clipboard = std::move(board);
  Json answer = Json::object();
  answer["repeats"] = placed;
  return answer;
}

}  // namespace tessaphon::engine

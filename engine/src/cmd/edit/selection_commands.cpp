// The setter compares the edit state it builds with the current one and takes the session only
// when they differ, so repeating a selection is not a change; every other command here takes the
// session even when it ends up changing nothing.
#include "tessaphon/engine/cmd/edit/selection_commands.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

#include <nlohmann/json.hpp>

#include "tessaphon/base/numeric.hpp"
#include "tessaphon/engine/core/arguments.hpp"
#include "tessaphon/engine/core/engine.hpp"
#include "tessaphon/engine/session/active_clips.hpp"
#include "tessaphon/tssn/session_edit.hpp"

namespace tessaphon::engine {

namespace {

using Result = std::expected<Json, CommandError>;

Json selection_range_json(const tssn::Range& range) { return Json{{"end", range.end}, {"start", range.start}}; }

Json edit_selection_answer(const tssn::Range& range) {
  Json answer = Json::object();
  answer["selection"] = selection_range_json(range);
  return answer;
}

// The non-negative integers of an array, in order, repeats kept; none when the value is no array.
std::optional<std::vector<std::uint64_t>> selection_id_list(const Json& args, std::string_view key) {
  const Json* value = param_get(args, key);
  if (value == nullptr || !value->is_array()) return std::nullopt;
  std::vector<std::uint64_t> ids;
  for (const auto& element : *value) {
    if (element.is_number_unsigned()) {
      ids.push_back(element.get<std::uint64_t>());
    } else if (element.is_number_integer() && element.get<std::int64_t>() >= 0) {
      ids.push_back(static_cast<std::uint64_t>(element.get<std::int64_t>()));
    }
  }
  return ids;
}

std::size_t selection_track_position(const tssn::Session& session, std::uint64_t id) {
  for (std::size_t i = 0; i < session.tracks.size(); ++i) {
    if (session.tracks[i].id == id) return i;
  }
  return session.tracks.size();
}

// The named tracks with the members of every active edit group that holds one of them, in the
// session's track order; unknown ids last.
std::vector<std::uint64_t> tracks_with_edit_groups(const tssn::Session& session, std::vector<std::uint64_t> tracks,
                                                   bool exact) {
  if (!exact) {
    const auto named = tracks;
    for (const auto& group : session.groups) {
      if (!group.active || !group.edit) continue;
      const bool touched = std::ranges::any_of(
          named, [&](std::uint64_t id) { return std::ranges::find(group.members, id) != group.members.end(); });
      if (!touched) continue;
      for (const auto member : group.members) {
        if (std::ranges::find(tracks, member) == tracks.end()) tracks.push_back(member);
      }
    }
  }
  std::ranges::stable_sort(tracks, {}, [&](std::uint64_t id) { return selection_track_position(session, id); });
  return tracks;
}

// Sets the range and tracks spanned by the listed clips that exist; false when none does.
bool select_clip_span(const tssn::Session& session, std::span<const std::uint64_t> ids, tssn::EditState& edit) {
  std::optional<tssn::Range> span;
  std::vector<std::uint64_t> tracks;
  for (const auto id : ids) {
    for (const auto& track : session.tracks) {
      const auto clips = active_clips(track);
      const auto found = std::ranges::find(clips, id, &tssn::Clip::id);
      if (found == clips.end()) continue;
      const std::int64_t end = clip_end(*found);
      span = span ? tssn::Range{std::min(span->start, found->start), std::max(span->end, end)}
                  : tssn::Range{found->start, end};
      if (std::ranges::find(tracks, track.id) == tracks.end()) tracks.push_back(track.id);
      break;
    }
  }
  if (!span) return false;
  edit.selection = *span;
  edit.selected_tracks = std::move(tracks);
  return true;
}

Result move_selection_by_length(Engine& engine, std::int64_t direction) {
  auto& edit = engine.session_mut().edit;
  const std::int64_t length = base::saturating_sub(edit.selection.end, edit.selection.start);
  const std::int64_t step = length >= 2 ? base::saturating_mul(direction, length) : direction;
  edit.selection.start = base::saturating_add(edit.selection.start, step);
  edit.selection.end = base::saturating_add(edit.selection.end, step);
  if (edit.selection.start < 0) {
    edit.selection.end = base::saturating_sub(edit.selection.end, edit.selection.start);
    edit.selection.start = 0;
  }
  return edit_selection_answer(edit.selection);
}

std::int64_t scaled_selection_length(std::int64_t length, double factor) {
  const double product = static_cast<double>(length) * factor;
  constexpr double kLimit = 9223372036854775808.0;  // 2^63
  if (std::isnan(product)) return 0;
  if (product >= kLimit) return std::numeric_limits<std::int64_t>::max();
  if (product <= -kLimit) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(std::round(product));
}

Result scale_selection(Engine& engine, double factor) {
  auto& edit = engine.session_mut().edit;
  const std::int64_t length = base::saturating_sub(edit.selection.end, edit.selection.start);
  edit.selection.end = base::saturating_add(edit.selection.start, scaled_selection_length(length, factor));
  return edit_selection_answer(edit.selection);
}

// A track the selection can grow onto: shown, and not inside a closed folder.
bool extendable_track(const tssn::Session& session, const tssn::Track& track) {
  if (track.hidden) return false;
  if (!track.folder) return true;
  const tssn::Track* folder = tssn::find_track(session.tracks, *track.folder);
  return folder == nullptr || folder->folder_open;
}

Result extend_track_selection(Engine& engine, int direction) {
  const auto& session = engine.session();
  const std::size_t count = session.tracks.size();
  std::optional<std::size_t> top;
  std::optional<std::size_t> bottom;
  for (const auto id : session.edit.selected_tracks) {
    const std::size_t position = selection_track_position(session, id);
    if (position == count) continue;
    top = top ? std::min(*top, position) : position;
    bottom = bottom ? std::max(*bottom, position) : position;
  }
  std::optional<std::uint64_t> added;
  const auto consider = [&](std::size_t i) {
    if (!added && extendable_track(session, session.tracks[i])) added = session.tracks[i].id;
  };
  if (!top) {
    for (std::size_t i = 0; i < count; ++i) consider(i);
  } else if (direction < 0) {
    for (std::size_t i = *top; i > 0; --i) consider(i - 1);
  } else {
    for (std::size_t i = *bottom + 1; i < count; ++i) consider(i);
  }
  auto& selected = engine.session_mut().edit.selected_tracks;
  if (added) {
    if (direction < 0) {
      selected.insert(selected.begin(), *added);
    } else {
      selected.push_back(*added);
    }
  }
  Json answer = Json::object();
  answer["tracks"] = selected;
  return answer;
}

}  // namespace

Result edit_select_command(Engine& engine, const Json& args) {
  constexpr std::string_view kName = "edit.select";
  std::optional<std::vector<std::uint64_t>> tracks;
  if (param_get(args, "tracks") != nullptr || param_get(args, "track") != nullptr) {
    auto read = tracks_from_params(engine, kName, args);
    if (!read) return std::unexpected(read.error());
    tracks = std::move(*read);
  }
  const auto start = parse_position_arg(engine, kName, args, "start");
  if (!start) return std::unexpected(start.error());
  const auto end = parse_position_arg(engine, kName, args, "end");
  if (!end) return std::unexpected(end.error());
  const auto clips = selection_id_list(args, "clips");
  const auto sources = selection_id_list(args, "sources");
  const bool exact = param_bool_or(args, "exact", false);

  const auto& session = engine.session();
  tssn::EditState edit = session.edit;
  if (tracks) edit.selected_tracks = tracks_with_edit_groups(session, std::move(*tracks), exact);
  if (*start) {
    const std::int64_t s = std::max<std::int64_t>(**start, 0);
    if (!*end) {
      edit.selection = {s, s};
    } else {
      const std::int64_t t = std::max<std::int64_t>(**end, 0);
      edit.selection = t < **start ? tssn::Range{t, s} : tssn::Range{s, t};
    }
  }
  if (clips) {
    select_clip_span(session, *clips, edit);
    edit.selected_clips = *clips;
  } else if (*start || sources) {
    edit.selected_clips.clear();
  }
  if (clips || *start || sources) {
    edit.selected_sources.clear();
    for (const auto id : sources.value_or(std::vector<std::uint64_t>{})) {
      if (std::ranges::any_of(session.sources, [&](const auto& source) { return source.id == id; })) {
        edit.selected_sources.push_back(id);
      }
    }
  }
  if (edit.link_timeline_edit) edit.timeline_selection = edit.selection;

  Json answer = Json::object();
  answer["selection"] = selection_range_json(edit.selection);
  answer["tracks"] = edit.selected_tracks;
  answer["clips"] = edit.selected_clips;
  answer["sources"] = edit.selected_sources;
  if (edit != session.edit) engine.session_mut().edit = std::move(edit);
  return answer;
}

Result edit_select_none_command(Engine& engine, const Json&) {
  auto& edit = engine.session_mut().edit;
  edit.selected_tracks.clear();
  edit.selected_clips.clear();
  edit.selected_sources.clear();
  edit.selection.end = edit.selection.start;
  return Json::object();
}

Result edit_select_all_command(Engine& engine, const Json&) {
  auto& session = engine.session_mut();
  session.edit.selected_tracks.clear();
  for (const auto& track : session.tracks) session.edit.selected_tracks.push_back(track.id);
  const std::int64_t end = tssn::session_content_end(session);
  session.edit.selection = {std::min<std::int64_t>(end, 0), std::max<std::int64_t>(end, 0)};
  Json answer = Json::object();
  answer["tracks"] = session.tracks.size();
  answer["end"] = end;
  return answer;
}

Result edit_selection_to_timeline_command(Engine& engine, const Json&) {
  auto& edit = engine.session_mut().edit;
  edit.timeline_selection = edit.selection;
  return Json::object();
}

Result edit_timeline_to_selection_command(Engine& engine, const Json&) {
  auto& edit = engine.session_mut().edit;
  edit.selection = edit.timeline_selection;
  return Json::object();
}

Result edit_move_selection_left_command(Engine& engine, const Json&) { return move_selection_by_length(engine, -1); }
Result edit_move_selection_right_command(Engine& engine, const Json&) { return move_selection_by_length(engine, 1); }
Result edit_halve_selection_command(Engine& engine, const Json&) { return scale_selection(engine, 0.5); }
Result edit_double_selection_command(Engine& engine, const Json&) { return scale_selection(engine, 2.0); }
Result edit_extend_selection_up_command(Engine& engine, const Json&) { return extend_track_selection(engine, -1); }
Result edit_extend_selection_down_command(Engine& engine, const Json&) { return extend_track_selection(engine, 1); }

Result edit_remove_selection_top_command(Engine& engine, const Json&) {
  auto& selected = engine.session_mut().edit.selected_tracks;
  if (!selected.empty()) selected.erase(selected.begin());
  return Json::object();
}

Result edit_remove_selection_bottom_command(Engine& engine, const Json&) {
  auto& selected = engine.session_mut().edit.selected_tracks;
  if (!selected.empty()) selected.pop_back();
  return Json::object();
}

}  // namespace tessaphon::engine

#include "tessaphon/engine/cmd/edit_more/selection_extend_commands.hpp"

#include <algorithm>
#include <set>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "tessaphon/base/numeric.hpp"
#include "tessaphon/engine/core/arguments.hpp"
#include "tessaphon/engine/core/engine.hpp"
#include "tessaphon/engine/edit/clip_paste.hpp"
#include "tessaphon/engine/edit/edit_refusal.hpp"
#include "tessaphon/engine/edit/track_range_copy.hpp"
#include "tessaphon/tssn/automation_lane.hpp"
#include "tessaphon/tssn/session_edit.hpp"

namespace tessaphon::engine {
namespace {

Json extended_range_json(const tssn::Range& range) {
  Json out = Json::object();
  add_field(out, "start", range.start);
  add_field(out, "end", range.end);
  return out;
}

// Each lane's points in [start, end) written again `length` later.
void repeat_range_automation(tssn::Track& track, std::int64_t start, std::int64_t end, std::int64_t length) {
  for (auto& lane : track.automation) {
    std::vector<tssn::AutomationPoint> inside;
    for (const auto& point : lane.points) {
      if (point.at >= start && point.at < end) inside.push_back(point);
    }
    for (const auto& point : inside) tssn::lane_write_point(lane, base::saturating_add(point.at, length), point.value);
  }
}

enum class MemberDirection : std::uint8_t { Up, Down };

std::expected<Json, CommandError> extend_to_members(Engine& engine, MemberDirection direction) {
  auto& session = engine.session_mut();
  std::set<std::uint64_t> chosen(session.edit.selected_tracks.begin(), session.edit.selected_tracks.end());
  std::vector<std::uint64_t> folders;
  for (const auto id : session.edit.selected_tracks) {
    const tssn::Track* track = tssn::find_track(session.tracks, id);
    if (track == nullptr) continue;
    if (direction == MemberDirection::Up && track->folder) {
      chosen.insert(*track->folder);
      folders.push_back(*track->folder);
    } else if (direction == MemberDirection::Down && track->kind == tssn::TrackKind::Folder) {
      folders.push_back(id);
    }
  }
  // Folders inside folders are opened too; a folder cycle in a damaged session ends with the bound.
  for (std::size_t rounds = 2 * session.tracks.size() + 8; !folders.empty() && rounds > 0; --rounds) {
    const std::uint64_t folder = folders.back();
    folders.pop_back();
    for (const auto& track : session.tracks) {
      if (track.folder != folder) continue;
      if (chosen.insert(track.id).second && track.kind == tssn::TrackKind::Folder) folders.push_back(track.id);
    }
  }
  std::vector<std::uint64_t> selected;
  for (const auto& track : session.tracks) {
    if (chosen.contains(track.id)) selected.push_back(track.id);
  }
  session.edit.selected_tracks = selected;
  Json answer = Json::object();
  add_field(answer, "tracks", std::span<const std::uint64_t>(selected));
  return answer;
}

}  // namespace

std::expected<Json, CommandError> edit_duplicate_extend_command(Engine& engine, const Json& args) {
  constexpr std::string_view kName = "edit.duplicate_extend";
  const auto tracks = resolve_tracks(engine, kName, args);
  if (!tracks) return std::unexpected(tracks.error());
  const auto range = resolve_range(engine, kName, args);
  if (!range) return std::unexpected(range.error());
  if (range->start >= range->end) return std::unexpected(command_error(kName, "the selection is empty"));
  auto& session = engine.session_mut();
  const std::int64_t length = base::saturating_sub(range->end, range->start);
  const bool shuffle = session.edit.edit_mode == tssn::EditMode::Shuffle;
  std::uint64_t pasted = 0;
  for (const auto id : *tracks) {
    auto copies = copy_track_range(session, id, range->start, range->end);
    auto ids = paste_clips(session, id, range->end, std::move(copies), length, shuffle);
    if (!ids) return std::unexpected(command_error_owned(kName, std::move(ids.error())));
    pasted += ids->size();
    tssn::Track* track = tssn::find_track(session.tracks, id);
    if (session.edit.automation_follows_edit && track != nullptr) {
      repeat_range_automation(*track, range->start, range->end, length);
    }
  }
  const std::int64_t far = base::saturating_add(range->end, length);
  session.edit.selection = {std::min(range->start, far), std::max(range->start, far)};
  if (session.edit.link_timeline_edit) session.edit.timeline_selection = session.edit.selection;
  Json answer = Json::object();
  add_field(answer, "clips", pasted);
  add_field(answer, "selection", extended_range_json(session.edit.selection));
  return answer;
}

std::expected<Json, CommandError> edit_extend_up_to_members_command(Engine& engine, const Json&) {
  return extend_to_members(engine, MemberDirection::Up);
}

std::expected<Json, CommandError> edit_extend_down_to_members_command(Engine& engine, const Json&) {
  return extend_to_members(engine, MemberDirection::Down);
}

std::expected<Json, CommandError> edit_play_timeline_command(Engine& engine, const Json&) {
  const auto& edit = engine.session().edit;
  const tssn::Range played = edit.timeline_selection.start < edit.timeline_selection.end ? edit.timeline_selection
                                                                                         : edit.selection;
  engine.transport_requests.push_back({TransportRequestKind::Locate, played.start});
  engine.transport_requests.push_back({TransportRequestKind::Play, 0});
  return extended_range_json(played);
}

}  // namespace tessaphon::engine

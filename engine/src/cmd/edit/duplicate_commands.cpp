#include "tessaphon/engine/cmd/edit/duplicate_commands.hpp"

#include <algorithm>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "tessaphon/base/numeric.hpp"
#include "tessaphon/engine/cmd/edit/clipboard_commands.hpp"
#include "tessaphon/engine/core/arguments.hpp"
#include "tessaphon/engine/core/engine.hpp"
#include "tessaphon/engine/edit/clip_copies.hpp"
#include "tessaphon/engine/edit/clip_moves.hpp"
#include "tessaphon/engine/edit/clip_paste.hpp"
#include "tessaphon/engine/edit/edit_refusal.hpp"
#include "tessaphon/engine/edit/edit_rules.hpp"
#include "tessaphon/engine/edit/ripple.hpp"
#include "tessaphon/engine/edit/track_range_copy.hpp"
#include "tessaphon/time/grid.hpp"
#include "tessaphon/tssn/automation_lane.hpp"

namespace tessaphon::engine {

namespace {

using Result = std::expected<Json, CommandError>;

constexpr std::int64_t kMaxRepeatCount = 999;
constexpr std::int64_t kMaxNudgeCount = 1000;

struct DuplicateTargets {
  std::vector<std::uint64_t> tracks;
  tssn::Range range;
};

// Tracks first, so that a bad track is reported before a bad range.
std::expected<DuplicateTargets, CommandError> duplicate_targets(const Engine& engine, std::string_view name,
                                                                const Json& args) {
  auto tracks = resolve_tracks(engine, name, args);
  if (!tracks) return std::unexpected(tracks.error());
  const auto range = resolve_range(engine, name, args);
  if (!range) return std::unexpected(range.error());
  return DuplicateTargets{std::move(*tracks), *range};
}

// Writes the track's points of [start, end) again `by` samples later.
void repeat_automation(tssn::Session& session, std::uint64_t track, tssn::Range range, std::int64_t by) {
  const tssn::Track* read = find_track(session, track);
  if (read == nullptr || read->automation.empty()) return;
  for (auto& lane : find_track_mut(session, track)->automation) {
    for (const auto& point : points_in_range(lane.points, range)) {
      tssn::lane_write_point(lane, base::saturating_add(point.at, by), point.value);
    }
  }
}

}  // namespace

Result edit_duplicate_command(Engine& engine, const Json& args) {
  constexpr std::string_view kName = "edit.duplicate";
  const auto targets = duplicate_targets(engine, kName, args);
  if (!targets) return std::unexpected(targets.error());
  const auto [start, end] = targets->range;
  if (start >= end) return std::unexpected(command_error(kName, "selection is empty"));
  const bool shuffle = engine.session().edit.edit_mode == tssn::EditMode::Shuffle;
  const bool follows = engine.session().edit.automation_follows_edit;
  auto& session = engine.session_mut();
  const std::int64_t length = base::saturating_sub(end, start);
  std::size_t made = 0;
  for (const auto id : targets->tracks) {
    auto ids = paste_clips(session, id, end, copy_track_range(session, id, start, end), length, shuffle);
    if (!ids) return std::unexpected(command_error_owned(kName, std::move(ids.error())));
    made += ids->size();
    if (follows) repeat_automation(session, id, targets->range, length);
  }
  // The copy becomes the selection, so a second Duplicate copies the copy.
  session.edit.selection = {base::saturating_add(start, length), base::saturating_add(end, length)};
  Json answer = Json::object();
  answer["clips"] = made;
  return answer;
}

Result edit_repeat_command(Engine& engine, const Json& args) {
  constexpr std::string_view kName = "edit.repeat";
  const std::int64_t count = std::clamp<std::int64_t>(param_i64_or(args, "count", 1), 1, kMaxRepeatCount);
  const auto targets = duplicate_targets(engine, kName, args);
  if (!targets) return std::unexpected(targets.error());
  const auto [start, end] = targets->range;
  if (start >= end) return std::unexpected(command_error(kName, "selection is empty"));
  const bool shuffle = engine.session().edit.edit_mode == tssn::EditMode::Shuffle;
  auto& session = engine.session_mut();
  const std::int64_t length = base::saturating_sub(end, start);
  for (const auto id : targets->tracks) {
    const auto copies = copy_track_range(session, id, start, end);
    for (std::int64_t k = 1; k <= count; ++k) {
      const std::int64_t at = base::saturating_add(start, base::saturating_mul(k, length));
      auto ids = paste_clips(session, id, at, copies, length, shuffle);
      if (!ids) return std::unexpected(command_error_owned(kName, std::move(ids.error())));
    }
  }
  Json answer = Json::object();
  answer["repeats"] = count;
  return answer;
}

Result edit_shift_command(Engine& engine, const Json& args) {
  constexpr std::string_view kName = "edit.shift";
  const auto by = parse_position_arg(engine, kName, args, "by");
  if (!by) return std::unexpected(by.error());
  if (!*by) return std::unexpected(command_error(kName, "`by` is required"));
  // Anything but the JSON value false counts as later.
  const Json* later = param_get(args, "later");
  const bool earlier = later != nullptr && later->is_boolean() && !later->get<bool>();
  const std::int64_t delta = earlier ? base::saturating_sub(0, **by) : **by;
  const auto clips = resolve_clips(engine, args);
  auto& session = engine.session_mut();
  Json answer = Json::object();
  answer["moved"] = move_clips_by(session, clips, delta, {});
  return answer;
}

Result edit_nudge_command(Engine& engine, const Json& args) {
  std::int64_t direction = 1;
  std::int64_t count = 1;
  bool next = false;
  if (args.is_object() && !args.empty()) {
    direction = param_i64_or(args, "direction", 1) < 0 ? -1 : 1;
    count = std::clamp<std::int64_t>(param_i64_or(args, "count", 1), 1, kMaxNudgeCount);
    next = param_bool_or(args, "next", false);
  }
  const auto& read = engine.session();
  // The next larger value serves this command only; the stored setting stays.
  const time::GridValue value = next ? time::step_grid_value(read.edit.nudge, true) : read.edit.nudge;
  const std::int64_t step = std::max<std::int64_t>(
      time::grid_step_length(value, read.edit.selection.start, read.sample_rate, read.tempo, read.frame_rate), 1);
  const std::int64_t delta = base::saturating_mul(base::saturating_mul(direction, count), step);
  const auto clips = resolve_clips(engine, args);
  auto& session = engine.session_mut();
  const std::size_t moved = clips.empty() ? 0 : move_clips_by(session, clips, delta, {});
  auto& selection = session.edit.selection;
  selection = {base::saturating_add(selection.start, delta), base::saturating_add(selection.end, delta)};
  if (selection.start < 0) {
    // The selection stops at 0 and keeps its length.
    const std::int64_t overshoot = base::saturating_sub(0, selection.start);
    selection = {0, base::saturating_add(selection.end, overshoot)};
  }
  Json answer = Json::object();
  answer["by"] = delta;
  answer["moved"] = moved;
  return answer;
}

Result edit_insert_silence_command(Engine& engine, const Json& args) {
  constexpr std::string_view kName = "edit.insert_silence";
  const auto targets = duplicate_targets(engine, kName, args);
  if (!targets) return std::unexpected(targets.error());
  const auto [start, end] = targets->range;
  const std::int64_t length = base::saturating_sub(end, start);
  const bool shuffle = engine.session().edit.edit_mode == tssn::EditMode::Shuffle;
  const bool follows = engine.session().edit.automation_follows_edit;
  auto& session = engine.session_mut();
  for (const auto id : targets->tracks) {
    if (shuffle) {
      if (auto room = make_room(session, id, start, length); !room) {
        return std::unexpected(command_error_owned(kName, std::move(room.error())));
      }
    } else {
      // Outside Shuffle nothing moves: the range falls silent in place.
      remove_range_on_track(session, id, start, end, false, follows);
    }
  }
  Json answer = Json::object();
  answer["inserted"] = length;
  return answer;
}

Result edit_copy_to_new_playlist_command(Engine& engine, const Json& args) {
  constexpr std::string_view kName = "edit.copy_to_new_playlist";
  const auto targets = duplicate_targets(engine, kName, args);
  if (!targets) return std::unexpected(targets.error());
  const std::int64_t start = targets->range.start;
  auto& session = engine.session_mut();
  for (const auto id : targets->tracks) {
    auto copies = copy_track_range(session, id, start, targets->range.end);
    for (auto& copy : copies) {
      const auto fresh = tssn::allocate_id(session);
      if (!fresh) return std::unexpected(command_error_owned(kName, fresh.error()));
      copy.id = *fresh;
      copy.start = base::saturating_add(copy.start, start);
    }
    tssn::Track* track = find_track_mut(session, id);
    if (track == nullptr) continue;
    const std::string name = fmt::format("{}.{:02}", track->name, track->playlists.size() + 1);
    track->playlists.push_back(tssn::Playlist{name, std::move(copies)});
    track->active_playlist = track->playlists.size() - 1;
  }
  Json answer = Json::object();
  answer["tracks"] = targets->tracks.size();
  return answer;
}

}  // namespace tessaphon::engine

// A move reads every argument before it takes the session, so a bad track or position leaves no
// trace. Outside Shuffle the delta is limited so that the earliest movable clip stops at 0 (a
// clip already before 0 counts as at 0, so a small leftward move never turns into a jump to the
// right); Shuffle finds its own landing place and takes the requested delta as it is.
#include "tessaphon/engine/cmd/edit/clip_move_commands.hpp"

#include <algorithm>
#include <optional>

#include <nlohmann/json.hpp>

#include "tessaphon/base/numeric.hpp"
#include "tessaphon/engine/core/arguments.hpp"
#include "tessaphon/engine/core/engine.hpp"
#include "tessaphon/engine/edit/clip_moves.hpp"
#include "tessaphon/engine/edit/edit_refusal.hpp"
#include "tessaphon/engine/edit/edit_rules.hpp"
#include "tessaphon/engine/session/active_clips.hpp"

namespace tessaphon::engine {

namespace {

using Result = std::expected<Json, CommandError>;

// The track whose active playlist holds the clip, the first in track order.
std::optional<std::uint64_t> track_holding_clip(const tssn::Session& session, std::uint64_t clip) {
  for (const auto& track : session.tracks) {
    const auto clips = active_clips(track);
    if (std::ranges::find(clips, clip, &tssn::Clip::id) != clips.end()) return track.id;
  }
  return std::nullopt;
}

bool mapping_changes_tracks(const TrackMapping& mapping) {
  return std::ranges::any_of(mapping, [](const auto& pair) { return pair.first != pair.second; });
}

}  // namespace

Result edit_move_clips_command(Engine& engine, const Json& args) {
  constexpr std::string_view kName = "edit.move_clips";
  const auto ids = resolve_clips(engine, args);
  if (ids.empty()) return std::unexpected(command_error(kName, "no clips"));
  const auto target = resolve_track_arg(engine, kName, args, "track");
  if (!target) return std::unexpected(target.error());
  const auto& session = engine.session();

  TrackMapping mapping;
  if (*target) {
    std::optional<TrackMapping> found;
    for (const auto id : ids) {
      const auto source = track_holding_clip(session, id);
      if (!source) continue;
      found = map_tracks_by_offset(session, ids, *source, **target);
      break;
    }
    if (!found) {
      return std::unexpected(command_error(
          kName, "the clips can't land there: past the last track, or on a track that can't hold them"));
    }
    mapping = std::move(*found);
  }

  const tssn::Clip* first = first_movable_clip(session, ids);
  const auto by = parse_position_arg(engine, kName, args, "by");
  if (!by) return std::unexpected(by.error());
  const auto to = parse_position_arg(engine, kName, args, "to");
  if (!to) return std::unexpected(to.error());

  std::int64_t delta = 0;
  if (*by) {
    delta = **by;
  } else if (*to) {
    delta = first != nullptr ? base::saturating_sub(**to, first->start) : **to;
  }
  const auto mode = session.edit.edit_mode;
  const bool grid = mode == tssn::EditMode::Grid || mode == tssn::EditMode::GridRelative;
  if (grid && first != nullptr && !*by && *to && (delta != 0 || mapping_changes_tracks(mapping))) {
    delta = snapped_move_delta(session, *first, delta, mode == tssn::EditMode::GridRelative, ids);
  }
  std::int64_t applied = delta;
  if (first != nullptr) applied = std::max(delta, -std::max<std::int64_t>(first->start, 0));

  auto& writable = engine.session_mut();
  std::size_t moved = 0;
  if (mode == tssn::EditMode::Shuffle) {
    auto shuffled = move_clips_shuffle(writable, ids, delta, mapping);
    if (!shuffled) return std::unexpected(command_error_owned(kName, std::move(shuffled.error())));
    moved = *shuffled;
    applied = delta;
  } else if (applied != 0 || mapping_changes_tracks(mapping)) {
    moved = move_clips_by(writable, ids, applied, mapping);
  }
  writable.edit.selected_clips = ids;
  Json answer = Json::object();
  answer["moved"] = moved;
  answer["by"] = applied;
  return answer;
}

Result edit_mute_clips_command(Engine& engine, const Json& args) {
  const auto ids = resolve_clips(engine, args);
  auto& session = engine.session_mut();
  std::vector<std::pair<std::uint64_t, std::uint64_t>> found;  // (track, clip), first match per id
  bool mute = false;
  for (const auto id : ids) {
    const auto track = track_holding_clip(session, id);
    if (!track) continue;
    found.emplace_back(*track, id);
    const auto clips = find_active_playlist(session, *track)->clips.get();
    if (!std::ranges::find(clips, id, &tssn::Clip::id)->muted) mute = true;
  }
  for (const auto& [track, id] : found) {
    auto& clips = active_playlist_mut(session, track)->clips.mut();
    std::ranges::find(clips, id, &tssn::Clip::id)->muted = mute;
  }
  Json answer = Json::object();
  answer["muted"] = mute;
  answer["clips"] = ids.size();
  return answer;
}

}  // namespace tessaphon::engine

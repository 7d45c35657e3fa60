#include "tessaphon/engine/cmd/edit_more/gain_coalesce_commands.hpp"

#include <algorithm>
#include <optional>
#include <set>
#include <vector>

#include <nlohmann/json.hpp>

#include "tessaphon/base/numeric.hpp"
#include "tessaphon/engine/core/arguments.hpp"
#include "tessaphon/engine/core/engine.hpp"
#include "tessaphon/engine/edit/timeline_values.hpp"
#include "tessaphon/engine/session/active_clips.hpp"
#include "tessaphon/tssn/automation_lane.hpp"
#include "tessaphon/tssn/session_edit.hpp"

namespace tessaphon::engine {
namespace {

const tssn::AutoParam kVolumeParam{};

bool plain_gain(const tssn::Clip& clip) { return clip.gain_db == 0.0f && clip.gain_env.empty(); }

std::optional<tssn::AutomationLane> volume_lane_copy(const tssn::Track& track) {
  if (const auto* lane = tssn::find_automation_lane(track, kVolumeParam)) return *lane;
  return std::nullopt;
}

// Where the folded volume must be written: the old volume points, each clip's edges and gain
// points, and the samples just outside each clip, so the volume around the clips stays as it was.
std::vector<std::int64_t> coalesce_breakpoints(const std::optional<tssn::AutomationLane>& lane,
                                               std::span<const tssn::Clip> clips) {
  std::vector<std::int64_t> at;
  if (lane) {
    for (const auto& point : lane->points) at.push_back(point.at);
  }
  for (const auto& clip : clips) {
    const std::int64_t end = clip_end(clip);
    at.push_back(clip.start);
    at.push_back(end - 1);
    at.push_back(end);
    if (clip.start > 0) at.push_back(clip.start - 1);
    for (const auto& point : clip.gain_env) at.push_back(base::saturating_add(clip.start, point.position));
  }
  std::ranges::sort(at);
  const auto repeated = std::ranges::unique(at);
  at.erase(repeated.begin(), repeated.end());
  return at;
}

std::uint64_t fold_clip_gain_into_volume(tssn::Track& track) {
  std::vector<tssn::Clip> collected;
  for (const auto& clip : active_clips(track)) {
    if (clip.content.kind == tssn::ClipContent::Kind::Audio && !plain_gain(clip)) collected.push_back(clip);
  }
  if (collected.empty()) return 0;
  const auto old_lane = volume_lane_copy(track);
  const auto breakpoints = coalesce_breakpoints(old_lane, collected);
  const auto values = volume_plus_clip_gain(old_lane ? &*old_lane : nullptr, track.mixer.volume_db, collected,
                                            breakpoints);
  auto& lane = tssn::lane_get_or_insert(track, kVolumeParam);
  lane.points.clear();
  for (const auto& value : values) tssn::lane_write_point(lane, std::max<std::int64_t>(value.position, 0), value.value);
  std::set<std::uint64_t> ids;
  for (const auto& clip : collected) ids.insert(clip.id);
  std::uint64_t folded = 0;
  for (auto& clip : track.playlists[track.active_playlist].clips.mut()) {
    if (!ids.contains(clip.id)) continue;
    clip.gain_db = 0.0f;
    clip.gain_env.clear();
    ++folded;
  }
  return folded;
}

std::uint64_t fold_volume_into_clip_gain(tssn::Track& track) {
  const auto old_lane = volume_lane_copy(track);
  const tssn::AutomationLane* lane = old_lane ? &*old_lane : nullptr;
  const float fader = track.mixer.volume_db;
  std::uint64_t folded = 0;
  if (track.active_playlist < track.playlists.size()) {
    for (auto& clip : track.playlists[track.active_playlist].clips.mut()) {
      if (clip.content.kind != tssn::ClipContent::Kind::Audio) continue;
      std::vector<std::int64_t> offsets{0, clip.length};
      for (const auto& point : clip.gain_env) offsets.push_back(point.position);
      if (lane != nullptr) {
        const std::int64_t end = clip_end(clip);
        for (const auto& point : lane->points) {
          if (point.at >= clip.start && point.at < end) offsets.push_back(point.at - clip.start);
        }
      }
      std::ranges::sort(offsets);
      const auto repeated = std::ranges::unique(offsets);
      offsets.erase(repeated.begin(), repeated.end());
      std::vector<tssn::GainPoint> points;
      for (const auto& value : clip_gain_plus_volume(clip, lane, fader, offsets)) {
        points.push_back({value.position, value.value});
      }
      set_clip_gain_points(clip, std::move(points));
      ++folded;
    }
  }
  std::erase_if(track.automation, [](const tssn::AutomationLane& l) { return l.param == kVolumeParam; });
  track.mixer.volume_db = 0.0f;
  return folded;
}

template <class Fold>
std::expected<Json, CommandError> coalesce(Engine& engine, const Json& args, std::string_view command, Fold fold) {
  const auto tracks = resolve_tracks(engine, command, args);
  if (!tracks) return std::unexpected(tracks.error());
  auto& session = engine.session_mut();
  std::uint64_t folded = 0;
  for (const auto id : *tracks) {
    if (tssn::Track* track = tssn::find_track(session.tracks, id)) folded += fold(*track);
  }
  Json answer = Json::object();
  add_field(answer, "clips", folded);
  return answer;
}

}  // namespace

std::expected<Json, CommandError> edit_coalesce_clip_gain_to_volume_command(Engine& engine, const Json& args) {
  return coalesce(engine, args, "edit.automation_coalesce_clip_gain_to_volume", fold_clip_gain_into_volume);
}

std::expected<Json, CommandError> edit_coalesce_volume_to_clip_gain_command(Engine& engine, const Json& args) {
  return coalesce(engine, args, "edit.automation_coalesce_volume_to_clip_gain", [](tssn::Track& track) {
    using K = tssn::TrackKind;
    return track.kind == K::Audio || track.kind == K::Video ? fold_volume_into_clip_gain(track) : std::uint64_t{0};
  });
}

}  // namespace tessaphon::engine

#include "tessaphon/engine/cmd/track/trim_automation.hpp"

#include <algorithm>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "tessaphon/engine/core/arguments.hpp"
#include "tessaphon/engine/core/command_values.hpp"
#include "tessaphon/engine/core/engine.hpp"
#include "tessaphon/engine/edit/list_pruning.hpp"
#include "tessaphon/tssn/automation_lane.hpp"
#include "tessaphon/tssn/session_edit.hpp"

namespace tessaphon::engine {

namespace {

constexpr float kLowestTrimDb = -144.0f;
constexpr float kHighestTrimDb = 24.0f;
constexpr float kLowestVolumeDb = -144.0f;
constexpr float kHighestVolumeDb = 12.0f;

const tssn::AutomationLane* first_volume_lane(const tssn::Track& track) {
  return tssn::find_automation_lane(track, tssn::AutoParam{});
}

}  // namespace

tssn::AutoParam trim_param() { return tssn::AutoParam{tssn::AutoParam::Kind::Plugin, 255, "trim"}; }

void fold_into_volume(tssn::Track& track, const tssn::AutomationLane& other, float offset) {
  const float fader = track.mixer.volume_db;
  const tssn::AutomationLane* found = first_volume_lane(track);
  const tssn::AutomationLane* curve = found != nullptr && !found->points.empty() ? found : nullptr;
  std::vector<std::int64_t> positions;
  for (const auto& point : other.points) positions.push_back(point.at);
  if (curve != nullptr) {
    for (const auto& point : curve->points) positions.push_back(point.at);
  }
  if (positions.empty()) {
    track.mixer.volume_db = std::clamp(fader + offset, kLowestVolumeDb, kHighestVolumeDb);
    return;
  }
  std::sort(positions.begin(), positions.end());
  positions.erase(std::unique(positions.begin(), positions.end()), positions.end());
  std::vector<tssn::AutomationPoint> summed;
  summed.reserve(positions.size());
  for (const std::int64_t at : positions) {
    const float volume = curve != nullptr ? tssn::lane_value_at(*curve, at, fader) : fader;
    summed.push_back({at, volume + tssn::lane_value_at(other, at, offset)});
  }
  tssn::AutomationLane& lane = tssn::lane_get_or_insert(track, tssn::AutoParam{});
  lane.points.clear();
  for (const auto& point : summed) tssn::lane_write_point(lane, point.at, point.value);
}

TrackOutcome track_clear_trim_automation_command(Engine& engine, const Json& params) {
  const auto targets = resolve_tracks(engine, "track.clear_trim_automation", params);
  if (!targets) return std::unexpected(targets.error());
  tssn::Session& session = engine.session_mut();
  std::uint64_t cleared = 0;
  for (const std::uint64_t id : *targets) {
    const tssn::Track* seen = tssn::find_track(std::as_const(session.tracks), id);
    if (seen == nullptr) continue;
    const auto& lanes = seen->automation;
    const bool has_trim = std::any_of(lanes.begin(), lanes.end(),
                                      [](const tssn::AutomationLane& lane) { return lane.param == trim_param(); });
    if (!has_trim) continue;
    if (remove_trim_lanes(tssn::find_track(session.tracks, id)->automation) > 0) ++cleared;
  }
  Json answer = Json::object();
  add_field(answer, "tracks", cleared);
  return answer;
}

TrackOutcome track_trim_automation_write_command(Engine& engine, const Json& params) {
  constexpr std::string_view kCommand = "track.trim_automation_write";
  const auto targets = resolve_tracks(engine, kCommand, params);
  if (!targets) return std::unexpected(targets.error());
  const auto range = resolve_range(engine, kCommand, params);
  if (!range) return std::unexpected(range.error());
  if (range->start >= range->end) return std::unexpected(track_error(kCommand, "the selection is empty"));
  const auto db = finite_param_number(params, "db");
  if (!db) return std::unexpected(track_error(kCommand, "`db` required"));
  tssn::Session& session = engine.session_mut();
  const auto trim = static_cast<float>(std::clamp(*db, double{kLowestTrimDb}, double{kHighestTrimDb}));
  for (const std::uint64_t id : *targets) {
    tssn::Track* track = tssn::find_track(session.tracks, id);
    if (track == nullptr) continue;
    tssn::lane_write_range(tssn::lane_get_or_insert(*track, trim_param()), range->start, range->end, trim, 0.0f);
  }
  Json answer = Json::object();
  add_field(answer, "db", trim);
  return answer;
}

TrackOutcome track_coalesce_trim_command(Engine& engine, const Json& params) {
  const auto targets = resolve_tracks(engine, "track.coalesce_trim", params);
  if (!targets) return std::unexpected(targets.error());
  tssn::Session& session = engine.session_mut();
  std::uint64_t folded = 0;
  for (const std::uint64_t id : *targets) {
    const tssn::Track* seen = tssn::find_track(std::as_const(session.tracks), id);
    if (seen == nullptr) continue;
    const tssn::AutomationLane* trim = tssn::find_automation_lane(*seen, trim_param());
    if (trim == nullptr) continue;
    const tssn::AutomationLane copy = *trim;
    tssn::Track& track = *tssn::find_track(session.tracks, id);
    if (!copy.points.empty()) {
      fold_into_volume(track, copy, 0.0f);
      ++folded;
    }
    remove_trim_lanes(track.automation);
  }
  Json answer = Json::object();
  add_field(answer, "tracks", folded);
  return answer;
}

TrackOutcome track_coalesce_vca_command(Engine& engine, const Json& params) {
  constexpr std::string_view kCommand = "track.coalesce_vca";
  const auto named = tracks_from_params(engine, kCommand, params);
  if (!named) return std::unexpected(named.error());
  const auto& tracks = engine.session().tracks;
  std::vector<std::uint64_t> masters;
  if (named->empty()) {
    for (const tssn::Track& track : tracks) {
      if (track.kind == tssn::TrackKind::Vca) masters.push_back(track.id);
    }
  } else {
    for (const std::uint64_t id : *named) {
      const tssn::Track* track = tssn::find_track(tracks, id);
      if (track != nullptr && track->kind == tssn::TrackKind::Vca) masters.push_back(id);
    }
  }
  if (masters.empty()) return std::unexpected(track_error(kCommand, "select a VCA master"));
  tssn::Session& session = engine.session_mut();
  Json coalesced = Json::array();
  for (const std::uint64_t master : masters) {
    const tssn::Track& vca = *tssn::find_track(std::as_const(session.tracks), master);
    const tssn::AutomationLane* lane = first_volume_lane(vca);
    const tssn::AutomationLane curve = lane != nullptr ? *lane : tssn::AutomationLane{};
    const float level = vca.mixer.volume_db;
    std::vector<std::uint64_t> members;
    for (const tssn::Track& track : std::as_const(session.tracks)) {
      if (track.mixer.vca == master) members.push_back(track.id);
    }
    for (const std::uint64_t member : members) fold_into_volume(*tssn::find_track(session.tracks, member), curve, level);
    tssn::Track& reset = *tssn::find_track(session.tracks, master);
    std::erase_if(reset.automation,
                  [](const tssn::AutomationLane& l) { return l.param.kind == tssn::AutoParam::Kind::Volume; });
    reset.mixer.volume_db = 0.0f;
    Json entry = Json::object();
    add_field(entry, "members", std::span<const std::uint64_t>(members));
    add_field(entry, "vca", master);
    coalesced.push_back(std::move(entry));
  }
  Json answer = Json::object();
  add_field(answer, "coalesced", std::move(coalesced));
  return answer;
}

}  // namespace tessaphon::engine

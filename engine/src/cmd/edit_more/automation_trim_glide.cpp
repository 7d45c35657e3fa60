#include "tessaphon/engine/cmd/edit_more/automation_trim_glide.hpp"

#include <algorithm>
#include <vector>

#include <nlohmann/json.hpp>

#include "tessaphon/base/numeric.hpp"
#include "tessaphon/engine/cmd/mix/automation_commands.hpp"
#include "tessaphon/engine/core/arguments.hpp"
#include "tessaphon/engine/core/engine.hpp"
#include "tessaphon/engine/edit/edit_refusal.hpp"
#include "tessaphon/tssn/automation_lane.hpp"
#include "tessaphon/tssn/session_edit.hpp"

namespace tessaphon::engine {
namespace {

using ParamKind = tssn::AutoParam::Kind;

std::vector<tssn::AutoParam> trim_glide_params(const tssn::Track& track, bool pan_only) {
  std::vector<tssn::AutoParam> params;
  for (const auto& lane : track.automation) {
    if (!lane.enabled) continue;
    const ParamKind kind = lane.param.kind;
    if (pan_only ? kind == ParamKind::Pan : kind != ParamKind::Mute && kind != ParamKind::SendMute) {
      params.push_back(lane.param);
    }
  }
  if (pan_only) {
    const std::size_t channels = std::min<std::size_t>(2, track.mixer.pan.size());
    for (std::size_t channel = 0; channel < channels; ++channel) {
      tssn::AutoParam pan{ParamKind::Pan, static_cast<std::uint8_t>(channel), {}};
      if (std::ranges::find(params, pan) == params.end()) params.push_back(pan);
    }
  }
  return params;
}

void trim_or_glide_lane(tssn::Track& track, const tssn::AutoParam& param, std::int64_t start, std::int64_t end,
                        bool glide) {
  const float current = current_param_value(track, param);
  auto& lane = tssn::lane_get_or_insert(track, param);
  const float before = tssn::lane_value_at(lane, start - 1, current);
  const float at_start = tssn::lane_value_at(lane, start, current);
  const float at_end = tssn::lane_value_at(lane, end, current);
  if (glide) {
    const std::int64_t cleared_to = base::saturating_add(end, 2);
    std::erase_if(lane.points, [&](const auto& p) { return p.at >= start && p.at < cleared_to; });
    if (start > 0) tssn::lane_write_point(lane, start - 1, before);
    tssn::lane_write_point(lane, start, at_start);
    tssn::lane_write_point(lane, end, current);
    tssn::lane_write_point(lane, base::saturating_add(end, 1), at_end);
    return;
  }
  const float last = tssn::lane_value_at(lane, end - 1, current);
  if (start > 0) tssn::lane_write_point(lane, start - 1, before);
  tssn::lane_write_point(lane, start, at_start);
  tssn::lane_write_point(lane, end - 1, last);
  tssn::lane_write_point(lane, end, at_end);
  const float delta = current - at_start;
  const auto range = tssn::auto_param_range(param);
  for (auto& point : lane.points) {
    if (point.at >= start && point.at < end) point.value = std::clamp(point.value + delta, range.lowest, range.highest);
  }
}

std::expected<Json, CommandError> automation_trim_glide(Engine& engine, const Json& args, bool glide, bool pan_only,
                                                        std::string_view command) {
  const auto tracks = resolve_tracks(engine, command, args);
  if (!tracks) return std::unexpected(tracks.error());
  const auto range = resolve_range(engine, command, args);
  if (!range) return std::unexpected(range.error());
  if (range->start >= range->end) return std::unexpected(command_error(command, "the selection is empty"));
  auto& session = engine.session_mut();
  std::uint64_t lanes = 0;
  for (const auto id : *tracks) {
    tssn::Track* track = tssn::find_track(session.tracks, id);
    if (track == nullptr) continue;
    for (const auto& param : trim_glide_params(*track, pan_only)) {
      trim_or_glide_lane(*track, param, range->start, range->end, glide);
      ++lanes;
    }
  }
  Json answer = Json::object();
  add_field(answer, "lanes", lanes);
  return answer;
}

}  // namespace

std::expected<Json, CommandError> edit_automation_trim_to_all_command(Engine& engine, const Json& args) {
  return automation_trim_glide(engine, args, false, false, "edit.automation_trim_to_all");
}
std::expected<Json, CommandError> edit_automation_glide_to_all_command(Engine& engine, const Json& args) {
  return automation_trim_glide(engine, args, true, false, "edit.automation_glide_to_all");
}
std::expected<Json, CommandError> edit_automation_glide_pan_command(Engine& engine, const Json& args) {
  return automation_trim_glide(engine, args, true, true, "edit.automation_glide_pan");
}

}  // namespace tessaphon::engine

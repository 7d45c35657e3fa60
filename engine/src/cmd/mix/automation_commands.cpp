#include "tessaphon/engine/cmd/mix/automation_commands.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include <nlohmann/json.hpp>

#include "tessaphon/base/numeric.hpp"
#include "tessaphon/engine/cmd/mix/slot_args.hpp"
#include "tessaphon/engine/core/arguments.hpp"
#include "tessaphon/engine/core/engine.hpp"
#include "tessaphon/tssn/automation_lane.hpp"
#include "tessaphon/tssn/automation_text.hpp"
#include "tessaphon/tssn/session_edit.hpp"

namespace tessaphon::engine {

namespace {

using Kind = tssn::AutoParam::Kind;

constexpr float kDefaultTolerance = 0.1f;

CommandError automation_refusal(std::string_view command, std::string message) {
  return CommandError::bad_parameters(std::string(command), std::move(message));
}

tssn::AutoParam volume_param() { return tssn::AutoParam{}; }

// `param` read as text; Volume when it is absent or not a text.
std::expected<tssn::AutoParam, CommandError> read_auto_param(const Json& params, std::string_view command) {
  const auto text = param_str(params, "param");
  if (!text) return volume_param();
  auto param = tssn::parse_auto_param(*text);
  if (!param) return std::unexpected(automation_refusal(command, "unknown automation param `" + std::string(*text) + "`"));
  return std::move(*param);
}

std::expected<float, CommandError> read_automation_value(const Json& params, std::string_view command) {
  const Json* value = param_get(params, "value");
  if (value == nullptr || !value->is_number() || !std::isfinite(value->get<double>()))
    return std::unexpected(automation_refusal(command, "`value` required"));
  return static_cast<float>(value->get<double>());
}

// Runs `change` on every target track that exists, with the session taken for writing once.
template <class Change>
void for_each_target(Engine& engine, std::span<const std::uint64_t> targets, Change change) {
  tssn::Session& session = engine.session_mut();
  for (const std::uint64_t id : targets) {
    if (tssn::find_track(std::as_const(session.tracks), id) == nullptr) continue;
    change(*tssn::find_track(session.tracks, id));
  }
}

std::tuple<int, int, std::string_view> param_order(const tssn::AutoParam& param) {
  return {static_cast<int>(param.kind), param.index, param.param};
}

float thin_tolerance(const Json& params) {
  const Json* value = param_get(params, "tolerance");
  if (value == nullptr || !value->is_number() || !std::isfinite(value->get<double>())) return kDefaultTolerance;
  const auto tolerance = static_cast<float>(value->get<double>());
  return std::isfinite(tolerance) ? std::clamp(tolerance, 0.0f, 100.0f) : 100.0f;
}

std::size_t thin_track(tssn::Track& track, float tolerance) {
  std::size_t removed = 0;
  for (auto& lane : track.automation) removed += tssn::lane_thin(lane, tolerance);
  return removed;
}

void write_present(tssn::Track& track, const tssn::AutoParam& param, tssn::Range range) {
  const float value = current_param_value(track, param);
  tssn::lane_write_range(tssn::lane_get_or_insert(track, param), range.start, range.end, value, value);
}

using RangeChange = void (*)(tssn::Track&, tssn::Range);

MixOutcome run_over_range(Engine& engine, const Json& params, std::string_view command, RangeChange change) {
  auto targets = resolve_tracks(engine, command, params);
  if (!targets) return std::unexpected(std::move(targets.error()));
  auto range = resolve_range(engine, command, params);
  if (!range) return std::unexpected(std::move(range.error()));
  for_each_target(engine, *targets, [&](tssn::Track& track) { change(track, *range); });
  return Json::object();
}

}  // namespace

float current_param_value(const tssn::Track& track, const tssn::AutoParam& param) {
  const tssn::Mixer& mixer = track.mixer;
  const auto send = [&]() -> const tssn::SendSlot* {
    return param.index < mixer.sends.size() && mixer.sends[param.index] ? &*mixer.sends[param.index] : nullptr;
  };
  switch (param.kind) {
    case Kind::Volume:
      return mixer.volume_db;
    case Kind::Pan:
      return param.index < mixer.pan.size() ? mixer.pan[param.index] : 0.0f;
    case Kind::Mute:
      return mixer.mute ? 1.0f : 0.0f;
    case Kind::SendLevel:
      return send() != nullptr ? send()->level_db : -144.0f;
    case Kind::SendPan:
      return send() != nullptr ? send()->pan : 0.0f;
    case Kind::SendMute:
      return send() != nullptr && send()->mute ? 1.0f : 0.0f;
    case Kind::Plugin: {
      if (param.index >= mixer.inserts.size() || !mixer.inserts[param.index]) return 0.0f;
      const auto& values = mixer.inserts[param.index]->params;
      const auto found = values.find(param.param);
      return found != values.end() ? found->second : 0.0f;
    }
  }
  return 0.0f;
}

MixOutcome automation_set_point_command(Engine& engine, const Json& params) {
  constexpr std::string_view kCommand = "automation.set_point";
  auto targets = resolve_tracks(engine, kCommand, params);
  if (!targets) return std::unexpected(std::move(targets.error()));
  auto param = read_auto_param(params, kCommand);
  if (!param) return std::unexpected(std::move(param.error()));
  auto at = parse_position_arg(engine, kCommand, params, "at");
  if (!at) return std::unexpected(std::move(at.error()));
  const std::int64_t position = std::max<std::int64_t>(at->value_or(engine.session().edit.selection.start), 0);
  auto from = parse_position_arg(engine, kCommand, params, "from");
  if (!from) return std::unexpected(std::move(from.error()));
  auto value = read_automation_value(params, kCommand);
  if (!value) return std::unexpected(std::move(value.error()));

  for_each_target(engine, *targets, [&](tssn::Track& track) {
    tssn::AutomationLane& lane = tssn::lane_get_or_insert(track, *param);
    if (*from) {
      const std::int64_t first = base::saturating_add(**from, 1);
      std::erase_if(lane.points, [&](const tssn::AutomationPoint& p) { return p.at >= first && p.at < position; });
    }
    tssn::lane_write_point(lane, position, *value);
  });
  Json answer = Json::object();
  add_field(answer, "at", position);
  add_field(answer, "value", *value);
  return answer;
}

MixOutcome automation_write_range_command(Engine& engine, const Json& params) {
  constexpr std::string_view kCommand = "automation.write_range";
  auto targets = resolve_tracks(engine, kCommand, params);
  if (!targets) return std::unexpected(std::move(targets.error()));
  auto param = read_auto_param(params, kCommand);
  if (!param) return std::unexpected(std::move(param.error()));
  auto range = resolve_range(engine, kCommand, params);
  if (!range) return std::unexpected(std::move(range.error()));
  auto value = read_automation_value(params, kCommand);
  if (!value) return std::unexpected(std::move(value.error()));
  for_each_target(engine, *targets, [&](tssn::Track& track) {
    const float present = current_param_value(track, *param);
    tssn::lane_write_range(tssn::lane_get_or_insert(track, *param), range->start, range->end, *value, present);
  });
  return Json::object();
}

MixOutcome automation_clear_command(Engine& engine, const Json& params) {
  constexpr std::string_view kCommand = "automation.clear";
  auto targets = resolve_tracks(engine, kCommand, params);
  if (!targets) return std::unexpected(std::move(targets.error()));
  std::optional<tssn::AutoParam> only;
  if (param_str(params, "param")) {
    auto param = read_auto_param(params, kCommand);
    if (!param) return std::unexpected(std::move(param.error()));
    only = std::move(*param);
  }
  auto range = resolve_range(engine, kCommand, params);
  if (!range) return std::unexpected(std::move(range.error()));
  std::uint64_t removed = 0;
  for_each_target(engine, *targets, [&](tssn::Track& track) {
    for (auto& lane : track.automation) {
      if (only && !(lane.param == *only)) continue;
      if (range->start < range->end) {
        removed += tssn::lane_clear_range(lane, range->start, range->end);
      } else {
        removed += lane.points.size();
        lane.points.clear();
      }
    }
  });
  Json answer = Json::object();
  add_field(answer, "removed", removed);
  return answer;
}

MixOutcome automation_thin_command(Engine& engine, const Json& params) {
  auto targets = resolve_tracks(engine, "automation.thin", params);
  if (!targets) return std::unexpected(std::move(targets.error()));
  const float tolerance = thin_tolerance(params);
  std::uint64_t removed = 0;
  for_each_target(engine, *targets, [&](tssn::Track& track) { removed += thin_track(track, tolerance); });
  Json answer = Json::object();
  add_field(answer, "removed", removed);
  return answer;
}

MixOutcome automation_thin_all_command(Engine& engine, const Json& params) {
  const float tolerance = thin_tolerance(params);
  tssn::Session& session = engine.session_mut();
  std::uint64_t removed = 0;
  for (std::size_t i = 0; i < session.tracks.size(); ++i) removed += thin_track(session.tracks[i], tolerance);
  Json answer = Json::object();
  add_field(answer, "removed", removed);
  return answer;
}

MixOutcome automation_write_to_current_command(Engine& engine, const Json& params) {
  return run_over_range(engine, params, "automation.write_to_current", [](tssn::Track& track, tssn::Range range) {
    write_present(track, tssn::parse_auto_param(track.view).value_or(volume_param()), range);
  });
}

MixOutcome automation_write_to_all_command(Engine& engine, const Json& params) {
  return run_over_range(engine, params, "automation.write_to_all", [](tssn::Track& track, tssn::Range range) {
    std::vector<tssn::AutoParam> written{volume_param(), tssn::AutoParam{Kind::Pan, 0, {}},
                                         tssn::AutoParam{Kind::Mute, 0, {}}};
    for (const auto& lane : track.automation) written.push_back(lane.param);
    std::stable_sort(written.begin(), written.end(),
                     [](const auto& a, const auto& b) { return param_order(a) < param_order(b); });
    written.erase(std::unique(written.begin(), written.end()), written.end());
    for (const auto& param : written) write_present(track, param, range);
  });
}

MixOutcome automation_volume_to_clip_gain_command(Engine& engine, const Json& params) {
  return run_over_range(engine, params, "automation.volume_to_clip_gain", volume_automation_to_clip_gain);
}

MixOutcome automation_clip_gain_to_volume_command(Engine& engine, const Json& params) {
  return run_over_range(engine, params, "automation.clip_gain_to_volume", clip_gain_to_volume_automation);
}

MixOutcome automation_copy_to_send_command(Engine& engine, const Json& params) {
  constexpr std::string_view kCommand = "automation.copy_to_send";
  auto targets = resolve_tracks(engine, kCommand, params);
  if (!targets) return std::unexpected(std::move(targets.error()));
  std::uint8_t slot = 0;
  if (const Json* given = param_get(params, "send"); given != nullptr && !given->is_null()) {
    const auto parsed = parse_slot_arg(params, "send");
    if (!parsed) return std::unexpected(automation_refusal(kCommand, "`send` must be 0..9 or a..j"));
    slot = *parsed;
  }
  for_each_target(engine, *targets, [&](tssn::Track& track) {
    std::vector<tssn::AutomationPoint> copied;
    if (const tssn::AutomationLane* volume = tssn::find_automation_lane(std::as_const(track), volume_param()))
      copied = volume->points;
    if (copied.empty()) copied.push_back({0, track.mixer.volume_db});
    tssn::AutomationLane& lane = tssn::lane_get_or_insert(track, tssn::AutoParam{Kind::SendLevel, slot, {}});
    for (const auto& point : copied) tssn::lane_write_point(lane, point.at, point.value);
  });
  return Json::object();
}

}  // namespace tessaphon::engine

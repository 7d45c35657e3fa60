#include "tessaphon/engine/cmd/mix/strip_commands.hpp"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "tessaphon/base/utf8.hpp"
#include "tessaphon/engine/core/arguments.hpp"
#include "tessaphon/engine/core/command_values.hpp"
#include "tessaphon/engine/core/engine.hpp"
#include "tessaphon/tssn/automation_text.hpp"
#include "tessaphon/tssn/session_edit.hpp"

namespace tessaphon::engine {

namespace {

constexpr float kLevelFloor = -144.0f;
constexpr float kLevelCeiling = 12.0f;
constexpr float kTrimCeiling = 24.0f;

CommandError strip_refusal(std::string_view command, std::string message) {
  return CommandError::bad_parameters(std::string(command), std::move(message));
}

std::optional<double> strip_number(const Json& params, std::string_view key) {
  const Json* value = param_get(params, key);
  if (value == nullptr || !value->is_number()) return std::nullopt;
  return value->get<double>();
}

std::optional<bool> strip_bool(const Json& params, std::string_view key) {
  const Json* value = param_get(params, key);
  if (value == nullptr || !value->is_boolean()) return std::nullopt;
  return value->get<bool>();
}

// Holds a level in range, noting whether it had to.
float clamp_level(float value, bool& clamped) {
  if (value < kLevelFloor || value > kLevelCeiling) {
    clamped = true;
    return std::clamp(value, kLevelFloor, kLevelCeiling);
  }
  return value;
}

// One of the strip's switches, with the group attribute that links it and the kinds it applies to.
struct StripSwitch {
  std::string_view command;
  bool tssn::Mixer::*field;
  std::string_view attribute;  // empty: groups are not consulted
  bool (*writable)(tssn::TrackKind kind);
  bool live;                   // a run-time state: the session does not count as modified
};

bool any_kind(tssn::TrackKind) { return true; }

bool armable_kind(tssn::TrackKind kind) {
  return kind == tssn::TrackKind::Audio || kind == tssn::TrackKind::Midi || kind == tssn::TrackKind::Instrument ||
         kind == tssn::TrackKind::Video;
}

// The value a toggle writes: the boolean `value`, else off only when every target that the switch
// can be written on has it on already. Targets it can never be written on (an Aux track for
// record enable) take no part in the decision, so they cannot keep an armed track armed.
bool toggle_value(const tssn::Session& session, std::span<const std::uint64_t> targets, const StripSwitch& sw,
                  const Json& params) {
  if (const auto given = strip_bool(params, "value")) return *given;
  bool any = false;
  for (const std::uint64_t id : targets) {
    const tssn::Track* track = tssn::find_track(std::as_const(session.tracks), id);
    if (track == nullptr) return true;
    if (!sw.writable(track->kind)) continue;
    any = true;
    if (!(track->mixer.*sw.field)) return true;
  }
  return !any;
}

void write_switch(tssn::Session& session, std::span<const std::uint64_t> targets, const StripSwitch& sw,
                  bool value) {
  for (const std::uint64_t target : targets) {
    const std::vector<std::uint64_t> linked =
        sw.attribute.empty() ? std::vector<std::uint64_t>{target}
                             : tracks_linked_by_group(session.groups, target, sw.attribute);
    for (const std::uint64_t id : linked) {
      const tssn::Track* seen = tssn::find_track(std::as_const(session.tracks), id);
      if (seen == nullptr || !sw.writable(seen->kind) || seen->mixer.*sw.field == value) continue;
      tssn::find_track(session.tracks, id)->mixer.*sw.field = value;
    }
  }
}

MixOutcome run_switch(Engine& engine, const Json& params, const StripSwitch& sw) {
  auto targets = resolve_tracks(engine, sw.command, params);
  if (!targets) return std::unexpected(std::move(targets.error()));
  const bool value = toggle_value(engine.session(), *targets, sw, params);
  tssn::Session& session = sw.live ? engine.session_mut_live() : engine.session_mut();
  write_switch(session, *targets, sw, value);
  Json answer = Json::object();
  add_field(answer, "value", value);
  return answer;
}

constexpr StripSwitch kMute{"mix.mute", &tssn::Mixer::mute, "mute", any_kind, false};
constexpr StripSwitch kSoloSafe{"mix.solo_safe", &tssn::Mixer::solo_safe, "", any_kind, false};
constexpr StripSwitch kRecordArm{"mix.record_arm", &tssn::Mixer::record_arm, "record", armable_kind, true};
constexpr StripSwitch kInputMonitor{"mix.input_monitor", &tssn::Mixer::input_monitor, "", any_kind, true};
constexpr StripSwitch kPhaseInvert{"mix.phase_invert", &tssn::Mixer::phase_invert, "", any_kind, false};
constexpr StripSwitch kSolo{"mix.solo", &tssn::Mixer::solo, "solo", any_kind, false};

}  // namespace

std::vector<std::uint64_t> tracks_linked_by_group(std::span<const tssn::Group> groups, std::uint64_t track,
                                                  std::string_view attribute) {
  std::vector<std::uint64_t> linked{track};
  for (const tssn::Group& group : groups) {
    if (!group.active || !group.mix) continue;
    if (std::find(group.members.begin(), group.members.end(), track) == group.members.end()) continue;
    if (std::find(group.attributes.begin(), group.attributes.end(), attribute) == group.attributes.end()) continue;
    for (const std::uint64_t member : group.members) {
      if (std::find(linked.begin(), linked.end(), member) == linked.end()) linked.push_back(member);
    }
  }
  return linked;
}

MixOutcome mix_volume_command(Engine& engine, const Json& params) {
  constexpr std::string_view kCommand = "mix.volume";
  auto targets = resolve_tracks(engine, kCommand, params);
  if (!targets) return std::unexpected(std::move(targets.error()));
  const auto absolute = strip_number(params, "db");
  const auto delta = absolute ? std::nullopt : strip_number(params, "delta_db");
  if (!absolute && !delta) return std::unexpected(strip_refusal(kCommand, "`db` or `delta_db` required"));

  tssn::Session& session = engine.session_mut();
  bool clamped = false;
  std::vector<std::uint64_t> handled;
  for (const std::uint64_t target : *targets) {
    if (std::find(handled.begin(), handled.end(), target) != handled.end()) continue;
    const std::vector<std::uint64_t> linked = tracks_linked_by_group(session.groups, target, "volume");
    handled.insert(handled.end(), linked.begin(), linked.end());
    const tssn::Track* seen = tssn::find_track(std::as_const(session.tracks), target);
    const float old_db = seen != nullptr ? seen->mixer.volume_db : 0.0f;
    float new_db = absolute ? static_cast<float>(*absolute) : old_db + static_cast<float>(*delta);
    new_db = std::isfinite(new_db) ? clamp_level(new_db, clamped) : old_db;
    const float change = new_db - old_db;
    if (seen != nullptr) tssn::find_track(session.tracks, target)->mixer.volume_db = new_db;
    // Linked members follow the target by the same change, keeping their offsets to it.
    for (auto member = linked.begin() + 1; member != linked.end(); ++member) {
      if (tssn::find_track(std::as_const(session.tracks), *member) == nullptr) continue;
      float& level = tssn::find_track(session.tracks, *member)->mixer.volume_db;
      level = clamp_level(level + change, clamped);
    }
  }

  Json volumes = Json::array();
  for (const std::uint64_t target : *targets) {
    const tssn::Track* track = tssn::find_track(std::as_const(session.tracks), target);
    if (track == nullptr) continue;
    Json entry = Json::object();
    add_field(entry, "db", track->mixer.volume_db);
    add_field(entry, "track", track->id);
    volumes.push_back(std::move(entry));
  }
  Json answer = Json::object();
  add_field(answer, "clamped", clamped);
  add_field(answer, "tracks", static_cast<std::uint64_t>(targets->size()));
  add_field(answer, "volumes", std::move(volumes));
  return answer;
}

MixOutcome mix_pan_command(Engine& engine, const Json& params) {
  constexpr std::string_view kCommand = "mix.pan";
  auto targets = resolve_tracks(engine, kCommand, params);
  if (!targets) return std::unexpected(std::move(targets.error()));
  const auto pan = finite_param_number(params, "pan");
  if (!pan) return std::unexpected(strip_refusal(kCommand, "`pan` (number) required"));
  std::optional<std::size_t> index;
  if (const Json* given = param_get(params, "index"); given != nullptr && !given->is_null()) {
    const double number = given->is_number() ? given->get<double>() : -1.0;
    if (number != 0.0 && number != 1.0) return std::unexpected(strip_refusal(kCommand, "`index` must be 0 or 1"));
    index = static_cast<std::size_t>(number);
  }
  const float value = std::clamp(static_cast<float>(*pan), -1.0f, 1.0f);

  const tssn::Session& seen = engine.session();
  for (const std::uint64_t id : *targets) {
    const tssn::Track* track = tssn::find_track(seen.tracks, id);
    if (track == nullptr) continue;
    if (!index && track->mixer.pan.size() == 2)
      return std::unexpected(strip_refusal(
          kCommand, "`" + track->name + "` is stereo: give `index` 0 (left channel) or 1 (right channel)"));
    if (index == 1u && track->mixer.pan.size() == 1)
      return std::unexpected(strip_refusal(kCommand, "`" + track->name + "` is mono: its only panner is `index` 0"));
  }

  tssn::Session& session = engine.session_mut();
  const std::size_t at = index.value_or(0);
  for (const std::uint64_t id : *targets) {
    const tssn::Track* track = tssn::find_track(std::as_const(session.tracks), id);
    if (track == nullptr || track->mixer.pan.size() <= at) continue;
    tssn::find_track(session.tracks, id)->mixer.pan[at] = value;
  }
  Json answer = Json::object();
  add_field(answer, "pan", value);
  return answer;
}

MixOutcome mix_mute_command(Engine& engine, const Json& params) { return run_switch(engine, params, kMute); }
MixOutcome mix_solo_safe_command(Engine& engine, const Json& params) { return run_switch(engine, params, kSoloSafe); }
MixOutcome mix_record_arm_command(Engine& engine, const Json& params) { return run_switch(engine, params, kRecordArm); }
MixOutcome mix_input_monitor_command(Engine& engine, const Json& params) {
  return run_switch(engine, params, kInputMonitor);
}
MixOutcome mix_phase_invert_command(Engine& engine, const Json& params) {
  return run_switch(engine, params, kPhaseInvert);
}

MixOutcome mix_solo_command(Engine& engine, const Json& params) {
  auto targets = resolve_tracks(engine, kSolo.command, params);
  if (!targets) return std::unexpected(std::move(targets.error()));
  const bool exclusive =
      strip_bool(params, "exclusive").value_or(engine.session().edit.solo_mode.find("xor") != std::string::npos);
  const bool value = toggle_value(engine.session(), *targets, kSolo, params);
  tssn::Session& session = engine.session_mut();
  if (value && exclusive) {
    for (std::size_t i = 0; i < session.tracks.size(); ++i) {
      if (std::as_const(session.tracks)[i].mixer.solo) session.tracks[i].mixer.solo = false;
    }
  }
  write_switch(session, *targets, kSolo, value);
  Json answer = Json::object();
  add_field(answer, "value", value);
  return answer;
}

namespace {

MixOutcome clear_every(Engine& engine, bool tssn::Mixer::*field) {
  tssn::Session& session = engine.session_mut();
  for (std::size_t i = 0; i < session.tracks.size(); ++i) {
    if (std::as_const(session.tracks)[i].mixer.*field) session.tracks[i].mixer.*field = false;
  }
  return Json::object();
}

}  // namespace

MixOutcome mix_clear_solos_command(Engine& engine, const Json&) { return clear_every(engine, &tssn::Mixer::solo); }
MixOutcome mix_clear_mutes_command(Engine& engine, const Json&) { return clear_every(engine, &tssn::Mixer::mute); }

MixOutcome mix_trim_command(Engine& engine, const Json& params) {
  constexpr std::string_view kCommand = "mix.trim";
  auto targets = resolve_tracks(engine, kCommand, params);
  if (!targets) return std::unexpected(std::move(targets.error()));
  const auto db = finite_param_number(params, "db");
  if (!db) return std::unexpected(strip_refusal(kCommand, "`db` (number) required"));
  const float value = std::clamp(static_cast<float>(*db), kLevelFloor, kTrimCeiling);
  tssn::Session& session = engine.session_mut();
  for (const std::uint64_t id : *targets) {
    if (tssn::find_track(std::as_const(session.tracks), id) == nullptr) continue;
    tssn::find_track(session.tracks, id)->mixer.trim_db = value;
  }
  Json answer = Json::object();
  add_field(answer, "db", value);
  return answer;
}

MixOutcome mix_automation_mode_command(Engine& engine, const Json& params) {
  constexpr std::string_view kCommand = "mix.automation_mode";
  auto targets = resolve_tracks(engine, kCommand, params);
  if (!targets) return std::unexpected(std::move(targets.error()));
  const auto text = param_str(params, "mode");
  const auto mode = text ? tssn::parse_automation_mode(*text) : std::nullopt;
  if (!mode) return std::unexpected(strip_refusal(kCommand, "unknown mode"));
  tssn::Session& session = engine.session_mut();
  for (const std::uint64_t id : *targets) {
    if (tssn::find_track(std::as_const(session.tracks), id) == nullptr) continue;
    tssn::find_track(session.tracks, id)->mixer.automation_mode = *mode;
  }
  Json answer = Json::object();
  add_field(answer, "mode", tssn::to_text(*mode));
  return answer;
}

MixOutcome mix_new_bus_command(Engine& engine, const Json& params) {
  constexpr std::string_view kCommand = "mix.new_bus";
  const auto name = param_str(params, "name");
  if (!name || base::trim_unicode_whitespace(*name).empty())
    return std::unexpected(strip_refusal(kCommand, "`name` required"));
  const auto label = param_str(params, "format");
  const tssn::ChannelFormat format =
      (label ? tssn::parse_channel_format(*label) : std::nullopt).value_or(tssn::ChannelFormat{tssn::ChannelVariant::Stereo});
  // A bus of that name is reused as it is; only a new one changes the session.
  const std::string folded = base::ascii_lower(*name);
  for (const tssn::Bus& bus : engine.session().busses) {
    if (base::ascii_lower(bus.name) == folded) {
      Json answer = Json::object();
      add_field(answer, "bus", bus.id);
      return answer;
    }
  }
  auto id = tssn::ensure_bus(engine.session_mut(), *name, format);
  if (!id) return std::unexpected(strip_refusal(kCommand, std::move(id.error())));
  Json answer = Json::object();
  add_field(answer, "bus", *id);
  return answer;
}

}  // namespace tessaphon::engine

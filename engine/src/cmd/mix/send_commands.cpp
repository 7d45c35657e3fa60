#include "tessaphon/engine/cmd/mix/send_commands.hpp"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "tessaphon/base/utf8.hpp"
#include "tessaphon/engine/cmd/mix/slot_args.hpp"
#include "tessaphon/engine/core/arguments.hpp"
#include "tessaphon/engine/core/command_values.hpp"
#include "tessaphon/engine/core/engine.hpp"
#include "tessaphon/engine/inspect/record_json.hpp"
#include "tessaphon/tssn/session_edit.hpp"

namespace tessaphon::engine {

namespace {

CommandError send_refusal(std::string_view command, std::string message) {
  return CommandError::bad_parameters(std::string(command), std::move(message));
}

const tssn::SendSlot* seen_send(const tssn::Session& session, std::uint64_t id, std::uint8_t slot) {
  const tssn::Track* track = tssn::find_track(session.tracks, id);
  if (track == nullptr || slot >= track->mixer.sends.size() || !track->mixer.sends[slot]) return nullptr;
  return &*track->mixer.sends[slot];
}


std::optional<bool> send_bool(const Json& params, std::string_view key) {
  const Json* value = param_get(params, key);
  if (value == nullptr || !value->is_boolean()) return std::nullopt;
  return value->get<bool>();
}

// A send assigned to an empty slot starts silent, post-fader and following the main pan.
tssn::SendSlot fresh_send() {
  tssn::SendSlot send;
  send.level_db = -144.0f;
  return send;
}

}  // namespace

MixOutcome mix_send_command(Engine& engine, const Json& params) {
  constexpr std::string_view kCommand = "mix.send";
  const auto bus_name = param_str(params, "bus");
  if (!bus_name) return std::unexpected(send_refusal(kCommand, "`bus` required"));
  auto targets = resolve_tracks(engine, kCommand, params);
  if (!targets) return std::unexpected(std::move(targets.error()));
  std::optional<std::uint8_t> slot;
  if (const Json* given = param_get(params, "slot"); given != nullptr && !given->is_null()) {
    slot = parse_slot_arg(params, "slot");
    if (!slot) return std::unexpected(send_refusal(kCommand, "`slot` must be 0..9 or a..j"));
  }
  const tssn::Session& session = engine.session();
  const std::string folded = base::ascii_lower(*bus_name);
  const auto bus = std::find_if(session.busses.begin(), session.busses.end(),
                                [&](const tssn::Bus& b) { return base::ascii_lower(b.name) == folded; });
  if (bus == session.busses.end())
    return std::unexpected(send_refusal(kCommand, "no bus named \"" + std::string(*bus_name) + "\""));
  const std::uint64_t bus_id = bus->id;
  const std::uint64_t id = targets->front();
  const tssn::Track* track = tssn::find_track(session.tracks, id);
  if (track == nullptr) return std::unexpected(send_refusal(kCommand, "no track"));
  const auto& sends = track->mixer.sends;
  if (!slot) {
    for (std::uint8_t s = 0; s < tssn::kMixerSlots && !slot; ++s) {
      if (s >= sends.size() || !sends[s]) slot = s;
    }
    if (!slot) return std::unexpected(send_refusal(kCommand, "all send slots are in use"));
  }

  // Re-targeting an assigned send keeps everything but where it goes.
  tssn::SendSlot send = *slot < sends.size() && sends[*slot] ? *sends[*slot] : fresh_send();
  send.target = tssn::OutputTarget::to_bus(bus_id);
  if (const auto level = finite_param_number(params, "level_db"); level)
    send.level_db = static_cast<float>(*level);
  if (const auto pre = send_bool(params, "pre_fader")) send.pre_fader = *pre;
  send.level_db = std::clamp(send.level_db, -144.0f, 12.0f);

  auto& written = tssn::find_track(engine.session_mut().tracks, id)->mixer.sends;
  if (written.size() < tssn::kMixerSlots) written.resize(tssn::kMixerSlots);
  written[*slot] = std::move(send);
  Json answer = Json::object();
  add_field(answer, "bus", bus_id);
  add_field(answer, "slot", *slot);
  return answer;
}

MixOutcome mix_send_remove_command(Engine& engine, const Json& params) {
  auto at = resolve_track_and_slot(engine, params, "mix.send_remove");
  if (!at) return std::unexpected(std::move(at.error()));
  if (seen_send(engine.session(), at->track, at->slot) != nullptr)
    tssn::find_track(engine.session_mut().tracks, at->track)->mixer.sends[at->slot].reset();
  return Json::object();
}

MixOutcome mix_send_level_command(Engine& engine, const Json& params) {
  constexpr std::string_view kCommand = "mix.send_level";
  auto at = resolve_track_and_slot(engine, params, kCommand);
  if (!at) return std::unexpected(std::move(at.error()));
  if (seen_send(engine.session(), at->track, at->slot) == nullptr)
    return std::unexpected(send_refusal(kCommand, "empty send slot"));
  tssn::SendSlot& send = *tssn::find_track(engine.session_mut().tracks, at->track)->mixer.sends[at->slot];
  if (const auto db = finite_param_number(params, "db")) send.level_db = std::clamp(static_cast<float>(*db), -144.0f, 12.0f);
  if (const auto pan = finite_param_number(params, "pan")) send.pan = std::clamp(static_cast<float>(*pan), -1.0f, 1.0f);
  if (const auto mute = send_bool(params, "mute")) send.mute = *mute;
  if (const auto pre = send_bool(params, "pre_fader")) send.pre_fader = *pre;
  Json answer = Json::object();
  add_field(answer, "send", to_json_value(send));
  return answer;
}

}  // namespace tessaphon::engine

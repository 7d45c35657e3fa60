#include "tessaphon/engine/cmd/mix/insert_commands.hpp"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "tessaphon/engine/cmd/zodivovori/plugin_lookup.hpp"
#include "tessaphon/engine/cmd/mix/slot_args.hpp"
#include "tessaphon/engine/core/arguments.hpp"
#include "tessaphon/engine/core/engine.hpp"
#include "tessaphon/tssn/session_edit.hpp"

namespace tessaphon::engine {

namespace {

CommandError insert_refusal(std::string_view command, std::string message) {
  return CommandError::bad_parameters(std::string(command), std::move(message));
}

float clamp_to_param(const dsp::ParamInfo& info, double value) {
  return std::clamp(static_cast<float>(value), info.min, info.max);
}

std::optional<double> insert_finite_number(const Json* value) {
  if (value == nullptr || !value->is_number()) return std::nullopt;
  const double number = value->get<double>();
  return std::isfinite(number) ? std::optional<double>(number) : std::nullopt;
}

// The insert in `slot` of track `id`, read only; null when the track or the insert is missing.
const tssn::Insert* seen_insert(const tssn::Session& session, std::uint64_t id, std::uint8_t slot) {
  const tssn::Track* track = tssn::find_track(session.tracks, id);
  if (track == nullptr || slot >= track->mixer.inserts.size() || !track->mixer.inserts[slot]) return nullptr;
  return &*track->mixer.inserts[slot];
}

tssn::Insert& writable_insert(Engine& engine, std::uint64_t id, std::uint8_t slot) {
  return *tssn::find_track(engine.session_mut().tracks, id)->mixer.inserts[slot];
}

}  // namespace

MixOutcome mix_insert_command(Engine& engine, const Json& params) {
  constexpr std::string_view kCommand = "mix.insert";
  const auto plugin = param_str(params, "plugin");
  if (!plugin) return std::unexpected(insert_refusal(kCommand, "`plugin` required"));
  const dsp::PluginDescriptor* descriptor = find_plugin_descriptor(*plugin);
  if (descriptor == nullptr)
    return std::unexpected(insert_refusal(kCommand, "unknown plugin `" + std::string(*plugin) + "`"));
  auto targets = resolve_tracks(engine, kCommand, params);
  if (!targets) return std::unexpected(std::move(targets.error()));
  std::optional<std::uint8_t> slot;
  if (const Json* given = param_get(params, "slot"); given != nullptr && !given->is_null()) {
    slot = parse_slot_arg(params, "slot");
    if (!slot) return std::unexpected(insert_refusal(kCommand, "`slot` must be 0..9 or a..j"));
  }
  const std::uint64_t id = targets->front();
  const tssn::Track* track = tssn::find_track(engine.session().tracks, id);
  if (track == nullptr) return std::unexpected(insert_refusal(kCommand, "no track"));
  if (!slot) {
    const auto& inserts = track->mixer.inserts;
    const auto empty = std::find_if(inserts.begin(), inserts.end(), [](const auto& s) { return !s.has_value(); });
    if (empty == inserts.end() || empty - inserts.begin() >= static_cast<std::ptrdiff_t>(tssn::kMixerSlots))
      return std::unexpected(insert_refusal(kCommand, "all insert slots are in use"));
    slot = static_cast<std::uint8_t>(empty - inserts.begin());
  }

  tssn::Insert insert;
  insert.plugin = std::string(descriptor->id);
  insert.preset = "<factory default>";
  for (const dsp::ParamInfo& info : descriptor->params) insert.params[std::string(info.id)] = info.default_value;
  if (const Json* given = param_get(params, "params"); given != nullptr && given->is_object()) {
    for (const auto& [key, value] : given->items()) {
      const dsp::ParamInfo* info = dsp::plugin_param_by_id(*descriptor, key);
      if (info == nullptr)
        return std::unexpected(
            insert_refusal(kCommand, "`" + std::string(*plugin) + "` has no parameter `" + key + "`"));
      insert.params[key] = value.is_number() ? clamp_to_param(*info, value.get<double>()) : info->default_value;
    }
  }

  tssn::Track& written = *tssn::find_track(engine.session_mut().tracks, id);
  if (written.mixer.inserts.size() < tssn::kMixerSlots) written.mixer.inserts.resize(tssn::kMixerSlots);
  written.mixer.inserts[*slot] = std::move(insert);
  Json answer = Json::object();
  add_field(answer, "plugin", descriptor->id);
  add_field(answer, "slot", *slot);
  add_field(answer, "track", id);
  return answer;
}

MixOutcome mix_insert_remove_command(Engine& engine, const Json& params) {
  auto at = resolve_track_and_slot(engine, params, "mix.insert_remove");
  if (!at) return std::unexpected(std::move(at.error()));
  if (seen_insert(engine.session(), at->track, at->slot) != nullptr)
    tssn::find_track(engine.session_mut().tracks, at->track)->mixer.inserts[at->slot].reset();
  return Json::object();
}

MixOutcome mix_insert_bypass_command(Engine& engine, const Json& params) {
  constexpr std::string_view kCommand = "mix.insert_bypass";
  auto at = resolve_track_and_slot(engine, params, kCommand);
  if (!at) return std::unexpected(std::move(at.error()));
  const tssn::Insert* insert = seen_insert(engine.session(), at->track, at->slot);
  if (insert == nullptr) return std::unexpected(insert_refusal(kCommand, "empty slot"));
  const Json* given = param_get(params, "value");
  const bool bypass = given != nullptr && given->is_boolean() ? given->get<bool>() : !insert->bypass;
  writable_insert(engine, at->track, at->slot).bypass = bypass;
  Json answer = Json::object();
  add_field(answer, "bypass", bypass);
  return answer;
}

MixOutcome mix_insert_param_command(Engine& engine, const Json& params) {
  constexpr std::string_view kCommand = "mix.insert_param";
  auto at = resolve_track_and_slot(engine, params, kCommand);
  if (!at) return std::unexpected(std::move(at.error()));
  const auto param = param_str(params, "param");
  if (!param) return std::unexpected(insert_refusal(kCommand, "`param` required"));
  const auto value = insert_finite_number(param_get(params, "value"));
  if (!value) return std::unexpected(insert_refusal(kCommand, "`value` must be a number"));
  const tssn::Insert* insert = seen_insert(engine.session(), at->track, at->slot);
  if (insert == nullptr) return std::unexpected(insert_refusal(kCommand, "empty slot"));
  const dsp::PluginDescriptor* descriptor = find_plugin_descriptor(insert->plugin);
  if (descriptor == nullptr) return std::unexpected(insert_refusal(kCommand, "unknown plugin"));
  const dsp::ParamInfo* info = dsp::plugin_param_by_id(*descriptor, *param);
  if (info == nullptr)
    return std::unexpected(insert_refusal(
        kCommand, "`" + std::string(descriptor->id) + "` has no parameter `" + std::string(*param) + "`"));
  const float stored = clamp_to_param(*info, *value);
  writable_insert(engine, at->track, at->slot).params[std::string(*param)] = stored;
  Json answer = Json::object();
  add_field(answer, "value", stored);
  return answer;
}

MixOutcome mix_insert_params_command(Engine& engine, const Json& params) {
  constexpr std::string_view kCommand = "mix.insert_params";
  auto at = resolve_track_and_slot(engine, params, kCommand);
  if (!at) return std::unexpected(std::move(at.error()));
  const Json* values = param_get(params, "params");
  if (values == nullptr || !values->is_object())
    return std::unexpected(insert_refusal(kCommand, "`params` must be an object"));
  const auto preset = param_str(params, "preset");
  const tssn::Insert* insert = seen_insert(engine.session(), at->track, at->slot);
  if (insert == nullptr) return std::unexpected(insert_refusal(kCommand, "empty slot"));
  const dsp::PluginDescriptor* descriptor = find_plugin_descriptor(insert->plugin);
  if (descriptor == nullptr) return std::unexpected(insert_refusal(kCommand, "unknown plugin"));

  // Every entry is checked before any is stored; the object's keys come in byte order already.
  std::vector<std::string> unknown;
  std::vector<std::string> non_numeric;
  std::vector<std::pair<std::string, float>> stored;
  for (const auto& [key, value] : values->items()) {
    const dsp::ParamInfo* info = dsp::plugin_param_by_id(*descriptor, key);
    const auto number = insert_finite_number(&value);
    if (info == nullptr) {
      unknown.push_back(key);
    } else if (!number) {
      non_numeric.push_back(key);
    } else {
      stored.emplace_back(key, clamp_to_param(*info, *number));
    }
  }
  const auto joined = [](const std::vector<std::string>& keys) {
    std::string text;
    for (const auto& key : keys) text += (text.empty() ? "" : ", ") + key;
    return text;
  };
  if (!unknown.empty())
    return std::unexpected(
        insert_refusal(kCommand, "`" + std::string(descriptor->id) + "` has no parameter(s): " + joined(unknown)));
  if (!non_numeric.empty())
    return std::unexpected(insert_refusal(kCommand, "parameter(s) need a numeric value: " + joined(non_numeric)));

  tssn::Insert& written = writable_insert(engine, at->track, at->slot);
  for (auto& [key, value] : stored) written.params[key] = value;
  if (preset) written.preset = std::string(*preset);
  Json answer = Json::object();
  add_field(answer, "set", static_cast<std::uint64_t>(stored.size()));
  return answer;
}

MixOutcome mix_insert_move_command(Engine& engine, const Json& params) {
  constexpr std::string_view kCommand = "mix.insert_move";
  auto targets = resolve_tracks(engine, kCommand, params);
  if (!targets) return std::unexpected(std::move(targets.error()));
  const auto from = parse_slot_arg(params, "from");
  if (!from) return std::unexpected(insert_refusal(kCommand, "`from` slot"));
  const auto to = parse_slot_arg(params, "to");
  if (!to) return std::unexpected(insert_refusal(kCommand, "`to` slot"));
  const tssn::Track* track = tssn::find_track(engine.session().tracks, targets->front());
  if (track == nullptr || *from == *to) return Json::object();
  const auto& inserts = track->mixer.inserts;
  const bool occupied = (*from < inserts.size() && inserts[*from]) || (*to < inserts.size() && inserts[*to]);
  if (!occupied) return Json::object();
  auto& slots = tssn::find_track(engine.session_mut().tracks, targets->front())->mixer.inserts;
  if (slots.size() < tssn::kMixerSlots) slots.resize(tssn::kMixerSlots);
  std::swap(slots[*from], slots[*to]);
  return Json::object();
}

}  // namespace tessaphon::engine

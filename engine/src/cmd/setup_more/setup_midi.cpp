// Click, count-off and MIDI setup, kept in the edit state's settings store.
#include "tessaphon/engine/cmd/setup_more/setup_midi.hpp"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tessaphon/base/utf8.hpp"
#include "tessaphon/engine/cmd/track/edit_state_flags.hpp"
#include "tessaphon/engine/core/argument_lists.hpp"
#include "tessaphon/engine/core/arguments.hpp"
#include "tessaphon/engine/core/engine.hpp"
#include "tessaphon/engine/session/flag_texts.hpp"

namespace tessaphon::engine {

namespace {

constexpr std::size_t kDeviceListLimit = 64;
constexpr std::size_t kDeviceNameLimit = 64;

void switch_flag(tssn::EditState& edit, std::string_view key, bool on) {
  if (on) edit.flags.insert(std::string(key));
  else if (const auto at = edit.flags.find(key); at != edit.flags.end()) edit.flags.erase(at);
}

// A bool argument switches the flag; anything else leaves it.
void flag_from_param(tssn::EditState& edit, const Json& params, std::string_view param, std::string_view key) {
  if (const Json* value = param_get(params, param); value != nullptr && value->is_boolean())
    switch_flag(edit, key, value->get<bool>());
}

Json stored_number(const tssn::EditState& edit, std::string_view key, double fallback) {
  const auto at = edit.values.find(key);
  if (at == edit.values.end()) return fallback;
  return std::isfinite(at->second) ? Json(at->second) : Json();
}

// The cleaned, non-blank device names among the first 64 texts of a list argument.
std::vector<std::string> device_names(const Json& params, std::string_view key) {
  std::vector<std::string> names;
  const Json* list = param_get(params, key);
  if (list == nullptr) return names;
  for (const auto name : first_texts(*list, kDeviceListLimit)) {
    if (base::trim_unicode_whitespace(name).empty()) continue;
    names.push_back(clean_midi_device_name(name));
  }
  return names;
}

}  // namespace

std::string clean_midi_device_name(std::string_view name) {
  std::string cleaned;
  std::size_t kept = 0;
  for (std::size_t pos = 0; pos < name.size() && kept < kDeviceNameLimit;) {
    const char32_t cp = base::decode_utf8(name, pos);
    if (cp == U'=' || cp <= 0x1F || (cp >= 0x7F && cp <= 0x9F)) continue;
    base::append_utf8(cleaned, cp);
    ++kept;
  }
  return std::string(base::trim_unicode_whitespace(cleaned));
}

SetupOutcome setup_click_countoff_command(Engine& engine, const Json& params) {
  struct ClickValue {
    std::string_view param, key;
    double least, greatest, fallback;
  };
  static constexpr ClickValue kValues[] = {
      {"volume_db", "click.volume_db", -60, 12, -6},
      {"accent_note", "click.accent_note", 0, 127, 84},
      {"normal_note", "click.normal_note", 0, 127, 72},
      {"accent_velocity", "click.accent_velocity", 1, 127, 127},
      {"normal_velocity", "click.normal_velocity", 1, 127, 100},
  };
  auto& edit = engine.session_mut().edit;
  for (const auto& v : kValues) set_value_from_param(edit, params, v.param, v.key, v.least, v.greatest);
  if (const Json* countoff = param_get(params, "countoff"); countoff != nullptr && countoff->is_boolean())
    edit.countoff = countoff->get<bool>();
  if (const Json* bars = param_get(params, "countoff_bars"); bars != nullptr && bars->is_number_integer()) {
    const bool negative = !bars->is_number_unsigned() && bars->get<std::int64_t>() < 0;
    if (!negative) edit.countoff_bars = static_cast<std::uint32_t>(std::clamp<std::uint64_t>(bars->get<std::uint64_t>(), 1, 16));
  }
  flag_from_param(edit, params, "only_during_record", "click.only_during_record");
  Json result = Json::object();
  for (const auto& v : kValues) add_field(result, v.param, stored_number(edit, v.key, v.fallback));
  add_field(result, "countoff", edit.countoff);
  add_field(result, "countoff_bars", edit.countoff_bars);
  add_field(result, "only_during_record", edit.flags.contains("click.only_during_record"));
  return result;
}

SetupOutcome setup_midi_input_filter_command(Engine& engine, const Json& params) {
  auto& edit = engine.session_mut().edit;
  for (const auto& [key, on] : {std::pair<std::string_view, bool>{"filter", true}, {"allow", false}}) {
    if (const Json* list = param_get(params, key); list != nullptr) {
      for (const auto kind : midi_kinds_in(*list)) switch_flag(edit, "midi.filter." + std::string(kind), on);
    }
  }
  Json filtered = Json::array();
  for (const auto kind : filtered_midi_kinds(edit, kMidiKinds)) filtered.push_back(std::string(kind));
  Json result = Json::object();
  add_field(result, "filtered", std::move(filtered));
  return result;
}

SetupOutcome setup_midi_input_devices_command(Engine& engine, const Json& params) {
  auto& edit = engine.session_mut().edit;
  for (const auto& name : device_names(params, "enable")) switch_flag(edit, "midi.input." + name, true);
  for (const auto& name : device_names(params, "disable")) switch_flag(edit, "midi.input." + name, false);
  Json result = Json::object();
  add_field(result, "enabled", std::span<const std::string>(enabled_midi_inputs(edit)));
  return result;
}

SetupOutcome setup_midi_studio_command(Engine& engine, const Json& params) {
  constexpr std::string_view kKey = "midi.studio.devices";
  auto& edit = engine.session_mut().edit;
  if (const Json* list = param_get(params, "devices"); list != nullptr && list->is_array()) {
    const auto names = first_texts(*list, kDeviceListLimit);
    std::string joined;
    for (std::size_t i = 0; i < names.size(); ++i) {
      if (i > 0) joined += '|';
      joined += names[i];
    }
    flag_text_set(edit, kKey, joined);
  }
  Json devices = Json::array();
  if (const auto stored = flag_text_get(edit, kKey)) {
    std::size_t from = 0;
    while (true) {
      const auto bar = stored->find('|', from);
      devices.push_back(stored->substr(from, bar == std::string::npos ? std::string::npos : bar - from));
      if (bar == std::string::npos) break;
      from = bar + 1;
    }
  }
  Json result = Json::object();
  add_field(result, "devices", std::move(devices));
  return result;
}

SetupOutcome setup_midi_beat_clock_command(Engine& engine, const Json& params) {
  auto& edit = engine.session_mut().edit;
  flag_from_param(edit, params, "enabled", "midi.beat_clock");
  set_value_from_param(edit, params, "offset", "midi.beat_clock.offset", -10'000'000.0, 10'000'000.0);
  if (const auto destination = param_str(params, "destination"))
    flag_text_set(edit, "midi.beat_clock.destination", *destination);
  const auto offset = edit.values.find("midi.beat_clock.offset");
  Json result = Json::object();
  add_field(result, "destination", flag_text_get(edit, "midi.beat_clock.destination"));
  add_field(result, "enabled", edit.flags.contains("midi.beat_clock"));
  add_field(result, "offset",
            offset != edit.values.end() && std::isfinite(offset->second) ? offset->second : 0.0);
  return result;
}

SetupOutcome setup_transcription_settings_command(Engine& engine, const Json& params) {
  auto& edit = engine.session_mut().edit;
  flag_from_param(edit, params, "enabled", "transcription.enabled");
  if (const auto language = param_str(params, "language")) flag_text_set(edit, "transcription.language", *language);
  Json result = Json::object();
  add_field(result, "enabled", edit.flags.contains("transcription.enabled"));
  add_field(result, "language", flag_text_get(edit, "transcription.language").value_or("en"));
  return result;
}

}  // namespace tessaphon::engine

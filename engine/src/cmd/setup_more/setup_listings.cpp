// Peripheral settings kept in the edit state's store, and the listing of every default shortcut.
#include <cctype>
#include <cmath>
#include <string>

#include <nlohmann/json.hpp>

#include "tessaphon/base/utf8.hpp"
#include "tessaphon/engine/catalog/command_listing.hpp"
#include "tessaphon/engine/cmd/setup_more/setup_more_commands.hpp"
#include "tessaphon/engine/core/arguments.hpp"
#include "tessaphon/engine/core/engine.hpp"
#include "tessaphon/engine/session/flag_texts.hpp"

namespace tessaphon::engine {

namespace {

constexpr std::string_view kPeripheralPrefix = "peripherals.";
constexpr std::size_t kPeripheralNameLimit = 64;
constexpr std::size_t kPeripheralEntryLimit = 256;

void store_peripheral(tssn::EditState& edit, const std::string& key, const Json& value) {
  if (value.is_boolean()) {
    if (value.get<bool>()) edit.flags.insert(key);
    else edit.flags.erase(key);
  } else if (value.is_number()) {
    const double number = value.get<double>();
    if (std::isfinite(number)) edit.values[key] = number;
  } else if (value.is_string()) {
    flag_text_set(edit, key, value.get_ref<const std::string&>());
  }
}

}  // namespace

std::string clean_peripheral_name(std::string_view name) {
  std::string cleaned;
  for (const char c : name) {
    if (cleaned.size() == kPeripheralNameLimit) break;
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x80 && (std::isalnum(u) || c == '-' || c == '.' || c == '_')) cleaned.push_back(c);
  }
  return cleaned;
}

SetupOutcome setup_peripherals_command(Engine& engine, const Json& params) {
  auto& edit = engine.session_mut().edit;
  if (const Json* settings = param_get(params, "settings"); settings != nullptr && settings->is_object()) {
    std::size_t seen = 0;
    for (const auto& [name, value] : settings->items()) {
      if (seen++ == kPeripheralEntryLimit) break;
      const std::string cleaned = clean_peripheral_name(name);
      if (cleaned.empty()) continue;
      store_peripheral(edit, std::string(kPeripheralPrefix) + cleaned, value);
    }
  }
  Json values = Json::object();
  for (const auto& [key, number] : edit.values) {
    if (!key.starts_with(kPeripheralPrefix)) continue;
    values[key.substr(kPeripheralPrefix.size())] = std::isfinite(number) ? Json(number) : Json();
  }
  Json flags = Json::array();
  for (const auto& entry : edit.flags) {
    if (entry.starts_with(kPeripheralPrefix)) flags.push_back(entry);
  }
  Json result = Json::object();
  add_field(result, "flags", std::move(flags));
  add_field(result, "values", std::move(values));
  return result;
}

SetupOutcome setup_keyboard_shortcuts_command(Engine&, const Json& params) {
  std::optional<std::string> filter;
  if (const auto text = param_str(params, "filter")) filter = base::ascii_lower(*text);
  Json result = Json::object();
  const auto view = filter ? std::optional<std::string_view>(*filter) : std::nullopt;
  add_field(result, "shortcuts", shortcut_rows(force_command_catalog(), view));
  return result;
}

}  // namespace tessaphon::engine

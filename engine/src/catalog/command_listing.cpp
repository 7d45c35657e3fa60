#include "tessaphon/engine/catalog/command_listing.hpp"

#include <nlohmann/json.hpp>

#include "tessaphon/base/utf8.hpp"

namespace tessaphon::engine {

bool shortcut_filter(std::optional<std::string_view> filter, const CommandSpec& spec) {
  if (!filter) return true;
  if (spec.id.find(*filter) != std::string_view::npos) return true;
  return base::ascii_lower(spec.title).find(*filter) != std::string::npos;
}

Json shortcut_rows(std::span<const CommandSpec> catalog, std::optional<std::string_view> filter) {
  Json rows = Json::array();
  for (const auto& spec : catalog) {
    if (!spec.shortcut || !shortcut_filter(filter, spec)) continue;
    std::string menu;
    for (const auto part : spec.menu.view()) {
      if (!menu.empty()) menu += " > ";
      menu += part;
    }
    Json row = Json::object();
    add_field(row, "id", spec.id);
    add_field(row, "label", spec.title);
    add_field(row, "menu", menu);
    add_field(row, "shortcut", *spec.shortcut);
    rows.push_back(std::move(row));
  }
  return rows;
}

Json command_listing_entry(const CommandSpec& spec, const std::optional<std::string>& reason) {
  Json entry = Json::object();
  Json menu = Json::array();
  for (const auto part : spec.menu.view()) menu.push_back(std::string(part));
  add_field(entry, "id", spec.id);
  add_field(entry, "label", spec.title);
  add_field(entry, "menu", std::move(menu));
  add_field(entry, "shortcut", spec.shortcut);
  add_field(entry, "params", spec.params);
  add_field(entry, "enabled", !reason.has_value());
  add_field(entry, "disabled_reason", reason);
  return entry;
}

}  // namespace tessaphon::engine


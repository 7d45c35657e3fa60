#pragma once
// Catalogue records as callers see them: the command listing entries and the shortcut rows.
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "tessaphon/engine/catalog/command_catalog.hpp"
#include "tessaphon/engine/core/json_value.hpp"

namespace tessaphon::engine {

// Every record passes without a filter text; with one, a record passes when its identifier
// contains the text or its title, with A to Z lowered, does (plain substring tests).
bool shortcut_filter(std::optional<std::string_view> filter, const CommandSpec& spec);

// One row {"id", "label", "menu", "shortcut"} per record that has a shortcut and passes the
// filter, in catalogue order; "menu" is the menu path joined with " > " (empty without one).
Json shortcut_rows(std::span<const CommandSpec> catalog, std::optional<std::string_view> filter);

// The listing entry of a record: "id", "label", "menu" (array), "shortcut" (or null), "params",
// "enabled" and "disabled_reason" (or null), from the reason its availability check gave.
Json command_listing_entry(const CommandSpec& spec, const std::optional<std::string>& reason);

}  // namespace tessaphon::engine

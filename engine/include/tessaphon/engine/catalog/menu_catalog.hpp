#pragma once
// The reference menu: the fixed listing of the menu bar's rows, the lookup that binds a row to the
// command serving it, and the parity report over all rows.
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tessaphon/engine/catalog/classify_headless.hpp"
#include "tessaphon/engine/core/command_error.hpp"
#include "tessaphon/engine/core/json_value.hpp"

namespace tessaphon::engine {

class Engine;

// A row served by a caller (the desktop serves some rows itself): the full row text and the
// command's identifier.
struct MenuPair {
  std::string_view row;
  std::string_view command;
};

// The listing: one row per line, components joined by " > ", each line ended by a line feed.
std::string_view menu_reference();
// The listing split into its rows, in order.
std::vector<std::string_view> menu_reference_rows();

// The command serving `row`, first hit wins: the fixed row table, the caller's pairs, the feature
// rows, then the catalogue record whose menu path and title form the row. Comparisons are exact.
std::optional<std::string> menu_catalog_lookup(std::string_view row, std::span<const MenuPair> pairs);

// True for the rows whose feature does not exist yet (shown disabled).
bool menu_item_unavailable(std::string_view row);

// The rules by which rows that no engine command serves are classified.
std::span<const HeadlessRule> headless_rules();

// The report of which rows a command serves and which can run without the desktop's windows.
Json parity_report(std::span<const MenuPair> pairs);

// The handler of the report's command: the report without caller pairs.
std::expected<Json, CommandError> engine_parity_command(Engine& engine, const Json& args);

}  // namespace tessaphon::engine

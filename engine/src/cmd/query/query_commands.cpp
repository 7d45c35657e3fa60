// Inspection and listing requests: commands that report on the engine and change nothing.
#include <span>

#include <nlohmann/json.hpp>

#include "tessaphon/base/utf8.hpp"
#include "tessaphon/engine/core/availability.hpp"
#include "tessaphon/engine/catalog/command_catalog.hpp"
#include "tessaphon/engine/catalog/command_listing.hpp"
#include "tessaphon/engine/catalog/menu_catalog.hpp"

namespace tessaphon::engine {

namespace {

// Every catalogue record in order, with whether it can run on the engine as it is now. A string
// filter, lowered (ASCII letters only), keeps records whose id or lowered title contains it.
std::expected<Json, CommandError> list_commands(Engine& engine, const Json& args) {
  std::optional<std::string> filter;
  if (args.is_object()) {
    const auto it = args.find("filter");
    if (it != args.end() && it->is_string()) filter = base::ascii_lower(it->get<std::string>());
  }
  Json entries = Json::array();
  for (const CommandSpec& spec : force_command_catalog()) {
    if (!shortcut_filter(filter ? std::optional<std::string_view>(*filter) : std::nullopt, spec))
      continue;
    const std::optional<std::string> reason =
        spec.available != nullptr ? spec.available(engine) : std::nullopt;
    entries.push_back(command_listing_entry(spec, reason));
  }
  return entries;
}

constexpr CommandSpec kQueryRows[] = {
    command_row(std::nullopt, "engine.commands", "List Commands", {}, "{filter?}",
                always_available, CommandFlags::Neither, list_commands),
    command_row(std::nullopt, "engine.parity", "Parity Report", {}, "{}", always_available,
                CommandFlags::Neither, engine_parity_command),
};

}  // namespace

std::span<const CommandSpec> query_command_list() { return kQueryRows; }

}  // namespace tessaphon::engine

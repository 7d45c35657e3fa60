#include "tessaphon/engine/cmd/clap/clap_commands.hpp"

#include <stdexcept>

#include <nlohmann/json.hpp>

#include "tessaphon/clap_host/registry.hpp"
#include "tessaphon/engine/core/arguments.hpp"
#include "tessaphon/engine/inspect/plugin_records.hpp"

namespace tessaphon::engine {

std::expected<Json, CommandError> clap_plugins_command(Engine&, const Json& params) {
  const bool again = param_bool_or(params, "rescan", false);
  const auto plugins = again ? clap_host::clap_rescan_plugins() : clap_host::clap_list_plugins();
  Json list = Json::array();
  for (const auto& plugin : plugins) {
    auto entry = clap_info_to_json(plugin);
    // The listing never expects a failure; one is internal, and the command entry reports it.
    if (!entry) throw std::runtime_error(entry.error());
    list.push_back(std::move(*entry));
  }
  return list;
}

}  // namespace tessaphon::engine

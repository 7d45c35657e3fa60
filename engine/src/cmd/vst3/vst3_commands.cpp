#include "tessaphon/engine/cmd/vst3/vst3_commands.hpp"

#include <stdexcept>

#include <nlohmann/json.hpp>

#include "tessaphon/engine/core/arguments.hpp"
#include "tessaphon/engine/inspect/plugin_info_json.hpp"
#include "tessaphon/vst3_host/registry.hpp"

namespace tessaphon::engine {

std::expected<Json, CommandError> vst3_plugins_command(Engine&, const Json& params) {
  const bool again = param_bool_or(params, "rescan", false);
  const auto plugins = again ? vst3_host::vst3_rescan_plugins() : vst3_host::vst3_list_plugins();
  Json list = Json::array();
  for (const auto& plugin : plugins) {
    auto entry = vst3_info_to_json(plugin);
    // The listing never expects a failure; one is internal, and the command entry reports it.
    if (!entry) throw std::runtime_error(entry.error());
    list.push_back(std::move(*entry));
  }
  return list;
}

}  // namespace tessaphon::engine

#include "tessaphon/engine/inspect/plugin_info_json.hpp"

#include <nlohmann/json.hpp>

namespace tessaphon::engine {

std::expected<Json, std::string> vst3_info_to_json(const vst3_host::Vst3PluginInfo& info) {
  Json object = Json::object();
  add_field(object, "id", info.id);
  add_field(object, "class_id", info.class_id);
  add_field(object, "name", info.name);
  add_field(object, "vendor", info.vendor);
  add_field(object, "version", info.version);
  add_field(object, "sdk_version", info.sdk_version);
  add_field(object, "sub_categories", std::span<const std::string>(info.sub_categories));
  add_field(object, "category", vst3_host::to_text(info.category));
  add_field(object, "is_instrument", info.is_instrument);
  if (auto path = add_path_field(object, "path", info.path); !path)
    return std::unexpected(std::move(path.error()));
  return object;
}

}  // namespace tessaphon::engine

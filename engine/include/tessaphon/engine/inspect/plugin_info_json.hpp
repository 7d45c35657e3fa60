#pragma once
// The JSON form in which hosted plug-in descriptions leave the engine.
#include <expected>
#include <string>

#include "tessaphon/engine/core/json_value.hpp"
#include "tessaphon/vst3_host/registry.hpp"

namespace tessaphon::engine {

// One key per field, named as the field; the category as its name. Fails only on a path that is
// not valid UTF-8, with `kInvalidPathText`.
std::expected<Json, std::string> vst3_info_to_json(const vst3_host::Vst3PluginInfo& info);

}  // namespace tessaphon::engine

#include "tessaphon/engine/cmd/zodivovori/plugin_lookup.hpp"

#include <string>

#include "tessaphon/clap_host/registry.hpp"
#include "tessaphon/engine/inspect/plugin_records.hpp"
#include "tessaphon/vst3_host/registry.hpp"

namespace tessaphon::engine {

const dsp::PluginDescriptor* find_plugin_descriptor(std::string_view id) {
  if (const auto* builtin = dsp::builtin_descriptor(id)) return builtin;
  if (const auto* clap = clap_host::clap_lookup_plugin(id)) return clap;
  return vst3_host::vst3_lookup_plugin(id);
}

tssn::Insert builtin_insert_with_defaults(std::string_view id) {
  tssn::Insert insert = insert_with_factory_default(id);
  if (const auto* descriptor = dsp::builtin_descriptor(id)) {
    for (const auto& param : descriptor->params) insert.params[std::string(param.id)] = param.default_value;
  }
  return insert;
}

}  // namespace tessaphon::engine

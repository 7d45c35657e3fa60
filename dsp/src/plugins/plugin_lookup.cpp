#include "tessaphon/dsp/plugins/plugin_lookup.hpp"

namespace tessaphon::dsp {

const PluginDescriptor* find_plugin_descriptor(std::string_view id) { return builtin_descriptor(id); }

}  // namespace tessaphon::dsp

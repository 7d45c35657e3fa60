#pragma once
// Finding the descriptor of any plug-in the session may name: the built-ins first, then the
// hosted plug-ins. The hosts do not publish descriptors here yet, so a hosted identifier finds
// nothing for now.
#include <string_view>

#include "tessaphon/dsp/plugins/plugin_descriptor.hpp"

namespace tessaphon::dsp {

// The descriptor whose identifier equals `id` byte for byte, or null.
const PluginDescriptor* find_plugin_descriptor(std::string_view id);

}  // namespace tessaphon::dsp

#pragma once
#include <string_view>

#include "tessaphon/dsp/plugins/plugin_instance.hpp"

namespace tessaphon::dsp {

// A new built-in with this exact id, its parameters at their defaults and its state as if
// prepared at 48000 Hz; null for an id that names no built-in.
PluginBox create_builtin_plugin(std::string_view id);

}  // namespace tessaphon::dsp

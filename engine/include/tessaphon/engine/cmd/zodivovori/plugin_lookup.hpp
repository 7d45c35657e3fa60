#pragma once
// Looking plug-ins up by identifier across the built-ins and both hosts, and a built-in insert
// ready to use with every parameter at its default.
#include <string_view>

#include "tessaphon/dsp/plugins/plugin_descriptor.hpp"
#include "tessaphon/tssn/mixer.hpp"

namespace tessaphon::engine {

// The descriptor of the built-in with exactly this id, else of the CLAP plug-in, else of the
// VST3 plug-in; null when none knows it.
const dsp::PluginDescriptor* find_plugin_descriptor(std::string_view id);

// The factory-default insert of `id`; a built-in gets each of its parameters at its default, any
// other id an empty parameter map.
tssn::Insert builtin_insert_with_defaults(std::string_view id);

}  // namespace tessaphon::engine

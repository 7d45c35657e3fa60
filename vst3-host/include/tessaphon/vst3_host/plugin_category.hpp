#pragma once
// The category of a hosted plug-in is the one every plug-in description carries, and its text
// form is the one written for a plug-in class.
#include <optional>
#include <string_view>

#include "tessaphon/dsp/plugins/plugin_descriptor.hpp"

namespace tessaphon::vst3_host {

using dsp::PluginCategory;

// "Eq", "Dynamics", "PitchShift", ... as the values are named; a value outside the list reads
// "Other".
std::string_view to_text(PluginCategory category);
std::optional<PluginCategory> plugin_category_from_text(std::string_view text);

}  // namespace tessaphon::vst3_host

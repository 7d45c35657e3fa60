#pragma once
// How a plug-in host classifies a plug-in, shared by the hosted plug-in descriptions.
#include <cstdint>
#include <optional>
#include <string_view>

namespace tessaphon::vst3_host {

enum class PluginCategory : std::uint8_t {
  Eq,
  Dynamics,
  PitchShift,
  Reverb,
  Delay,
  Modulation,
  Harmonic,
  Dither,
  Instrument,
  Other,
};

// "Eq", "Dynamics", "PitchShift", ... as the values are named.
std::string_view to_text(PluginCategory category);
std::optional<PluginCategory> plugin_category_from_text(std::string_view text);

}  // namespace tessaphon::vst3_host

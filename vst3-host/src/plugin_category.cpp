#include "tessaphon/vst3_host/plugin_category.hpp"

#include <array>

namespace tessaphon::vst3_host {

namespace {

constexpr std::array<std::string_view, 10> kNames = {"Eq",         "Dynamics", "PitchShift", "Reverb",
                                                     "Delay",      "Modulation", "Harmonic", "Dither",
                                                     "Instrument", "Other"};

}  // namespace

std::string_view to_text(PluginCategory category) {
  const auto index = static_cast<std::size_t>(category);
  return index < kNames.size() ? kNames[index] : kNames.back();
}

std::optional<PluginCategory> plugin_category_from_text(std::string_view text) {
  for (std::size_t i = 0; i < kNames.size(); ++i) {
    if (kNames[i] == text) return static_cast<PluginCategory>(i);
  }
  return std::nullopt;
}

}  // namespace tessaphon::vst3_host

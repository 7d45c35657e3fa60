#pragma once
// One entry point per area of the driver; each answers its own words and returns the exit status.
#include <span>
#include <string_view>

namespace tessaphon::tool {

int run_dsp(std::span<const std::string_view> args);
int run_midi(std::span<const std::string_view> args);
int run_playback(std::span<const std::string_view> args);
int run_mix(std::span<const std::string_view> args);
int run_audio(std::span<const std::string_view> args);

}  // namespace tessaphon::tool

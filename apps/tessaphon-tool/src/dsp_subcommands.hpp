#pragma once
// The dsp area's subcommands beyond the plug-in catalogue: each takes the words after its name,
// prints JSON on stdout and returns the exit status (1 after one sentence on stderr).
#include <span>
#include <string_view>

namespace tessaphon::tool {

int run_render(std::span<const std::string_view> args);
int run_offline(std::span<const std::string_view> args);
int run_normalize(std::span<const std::string_view> args);
int run_loudness(std::span<const std::string_view> args);
int run_resample(std::span<const std::string_view> args);
int run_stretch(std::span<const std::string_view> args);
int run_pitch(std::span<const std::string_view> args);
int run_speed_ramp(std::span<const std::string_view> args);
int run_transients(std::span<const std::string_view> args);
int run_strip_silence(std::span<const std::string_view> args);

}  // namespace tessaphon::tool

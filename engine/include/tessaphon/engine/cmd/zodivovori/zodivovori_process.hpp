#pragma once
// Offline processing of audio clips: each clip is rendered, run through a built-in plug-in or a
// fixed operation, stored as a new source and replaced by a clip of it. The signal generator can
// also fill a range of audio tracks with new clips.
#include <expected>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tessaphon/engine/core/command_error.hpp"
#include "tessaphon/engine/core/json_value.hpp"

namespace tessaphon::engine {

class Engine;

using ProcessParams = std::vector<std::pair<std::string, float>>;

// The process name cut at each underscore, each piece to its first 4 characters, joined, and the
// whole cut to 8 characters: normalize gives "norm", pitch_shift "pitcshif".
std::string process_abbreviation(std::string_view name);

// Runs the built-in plug-in `id` over the buffers in place at `rate`, with `params` set first.
std::expected<void, CommandError> run_builtin_offline(std::string_view id, const ProcessParams& params,
                                                      std::vector<std::vector<float>>& buffers, std::uint32_t rate);

std::expected<Json, CommandError> zodivovori_process_command(Engine& engine, const Json& args);

}  // namespace tessaphon::engine

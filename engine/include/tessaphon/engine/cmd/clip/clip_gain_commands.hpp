#pragma once
// A clip's own gain: set, changed, nudged by a decibel, reset, or rendered into its audio.
#include <expected>

#include "tessaphon/engine/core/command_error.hpp"
#include "tessaphon/engine/core/json_value.hpp"

namespace tessaphon::engine {

class Engine;

// Clip gains are held within this range.
inline constexpr float kClipGainFloorDb = -144.0f;
inline constexpr float kClipGainCeilingDb = 36.0f;

// {clips?, db | delta_db}: `db` sets the gain, else `delta_db` changes it, held to -144..36 dB;
// the gain curve stays. {"clips": resolved ids}.
std::expected<Json, CommandError> clip_gain_command(Engine& engine, const Json& params);
// {clips?}: as `delta_db` 1 or -1.
std::expected<Json, CommandError> clip_gain_nudge_up_command(Engine& engine, const Json& params);
std::expected<Json, CommandError> clip_gain_nudge_down_command(Engine& engine, const Json& params);
// {clips?}: gain 0 dB, no curve. {}.
std::expected<Json, CommandError> clip_gain_bypass_command(Engine& engine, const Json& params);
// {clips?}: each audio clip's gain and curve rendered into a new source it then plays; the first
// refusal ends the command. {"rendered"}.
std::expected<Json, CommandError> clip_gain_render_command(Engine& engine, const Json& params);

}  // namespace tessaphon::engine

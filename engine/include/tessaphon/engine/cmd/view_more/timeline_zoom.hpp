#pragma once
// The Edit window's horizontal zoom and scroll, its zoom presets and the waveform height zoom.
// These commands act on the live session as view state: they mark the session changed but do
// not move its revision, and leave no undo step or journal entry.
#include <expected>
#include <optional>

#include "tessaphon/engine/core/command_error.hpp"
#include "tessaphon/engine/core/json_value.hpp"

namespace tessaphon::engine {

class Engine;

inline constexpr double kMinSamplesPerPx = 0.25;
inline constexpr double kMaxSamplesPerPx = 1'000'000.0;

// Scales the samples per pixel by `multiplier` (held to 0.25 .. 1,000,000) and scrolls so that the
// sample under pixel `anchor` stays put; without an anchor the insertion point stays at its pixel
// while it is within pixels 0 .. 4000, else it moves to pixel 500. {"samples_per_px", "scroll"}.
Json zoom_by_factor(Engine& engine, double multiplier, std::optional<double> anchor);

std::expected<Json, CommandError> view_zoom_in_command(Engine& engine, const Json& params);
std::expected<Json, CommandError> view_zoom_out_command(Engine& engine, const Json& params);
std::expected<Json, CommandError> view_zoom_by_command(Engine& engine, const Json& params);
std::expected<Json, CommandError> view_zoom_set_command(Engine& engine, const Json& params);
std::expected<Json, CommandError> view_zoom_preset_command(Engine& engine, const Json& params);
std::expected<Json, CommandError> view_zoom_to_selection_command(Engine& engine, const Json& params);
std::expected<Json, CommandError> view_zoom_fit_command(Engine& engine, const Json& params);
std::expected<Json, CommandError> view_scroll_command(Engine& engine, const Json& params);
std::expected<Json, CommandError> view_waveform_zoom_command(Engine& engine, const Json& params);

}  // namespace tessaphon::engine

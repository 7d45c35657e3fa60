#pragma once
// The Edit window's ruler list keeps one order however the rulers were switched on. Two rank
// tables exist, differing in where they put the marker rulers and unknown names.
#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "tessaphon/engine/core/command_error.hpp"
#include "tessaphon/engine/core/json_value.hpp"

namespace tessaphon::engine {

// The order of `view.ruler`: bars_beats, min_secs, timecode, feet_frames, samples, tempo, meter,
// markers, key, chords; a name outside the table sorts before them all. Stable.
void sort_rulers(std::vector<std::string>& rulers);

// The order of the ruler toggles: bars_beats, min_secs, timecode, timecode2, feet_frames,
// samples, tempo, meter, key, chords, markers, markers2 ... markers5; a name outside the table
// sorts after them all. Stable.
void sort_toggled_rulers(std::vector<std::string>& rulers);

// Takes every `name` out of the list; to show it, appends it, sorts in the ruler toggles' order
// and drops an entry equal to the one before it. Hiding leaves the rest in its order.
void set_ruler_shown(std::vector<std::string>& rulers, std::string_view name, bool shown);

class Engine;

// Shows the ruler for a boolean `visible` true, hides it for false, and otherwise shows it
// exactly when it is not shown yet; {"ruler": name, "visible": the value applied}. Never refuses.
std::expected<Json, CommandError> toggle_ruler(Engine& engine, const Json& params, std::string_view name);

}  // namespace tessaphon::engine

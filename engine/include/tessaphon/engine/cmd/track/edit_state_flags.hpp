#pragma once
// The open-ended stores of the edit state: named on/off flags (`flags`) and named numbers
// (`values`), saved with the session and undone with it. The first three operations are whole
// command bodies that take the session for change; the last works on an edit state the caller
// already holds for writing. Short texts stored as "name=text" flags are read and written with
// `flag_text_get` and `flag_text_set` (session/flag_texts.hpp).
#include <span>
#include <string_view>

#include "tessaphon/engine/cmd/track/track_commands.hpp"
#include "tessaphon/tssn/edit_state.hpp"

namespace tessaphon::engine {

// A boolean `value` sets the flag, anything else toggles it; {"flag": name, "value": on}.
TrackOutcome set_view_flag(Engine& engine, const Json& params, std::string_view flag);

// Turns every flag of `group` off and `flag` on; {"flag": name, "value": true}.
TrackOutcome select_exclusive_flag(Engine& engine, std::string_view flag, std::span<const std::string_view> group);

// Turns every listed flag on or off; {"flags": [names], "value": on}.
TrackOutcome set_flags(Engine& engine, std::span<const std::string_view> flags, bool on);

// Stores the finite number under `key`, held within `minimum` ... `maximum`, as the value `name`;
// whether it stored one.
bool set_value_from_param(tssn::EditState& edit, const Json& params, std::string_view key, std::string_view name,
                          double minimum, double maximum);

}  // namespace tessaphon::engine

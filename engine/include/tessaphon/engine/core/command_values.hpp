#pragma once
// Values the mixer and automation commands exchange as JSON: automation modes and points, finding
// a plug-in parameter, comparing an insert's stored state with a new one, and the refusals of the
// instrument commands for the values they are given.
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "tessaphon/engine/core/command_error.hpp"
#include "tessaphon/engine/core/json_value.hpp"
#include "tessaphon/tssn/automation.hpp"
#include "tessaphon/tssn/mixer.hpp"

namespace tessaphon::engine {

// A mode from its name ("Touch") or a one-key object with a null value ({"Touch": null}); names
// match byte for byte. The error is the reader's sentence: an unknown variant, or "invalid type:
// ..., expected string or map".
std::expected<tssn::AutomationMode, std::string> automation_mode_from_json(const Json& value);

// {"at": position, "value": level widened to 64 bits, null when not finite}.
Json automation_point_to_json(const tssn::AutomationPoint& point);

// "bad parameters for `mix.insert_param`: `{plugin}` has no parameter `{param}`".
CommandError insert_param_missing(std::string_view plugin, std::string_view param);

// Whether an insert-state command would change nothing: without a stored state (or one that does
// not decode) when the new state is absent or empty; otherwise when the new state holds exactly
// the decoded bytes. A stored state that decodes to no bytes never equals a new one.
bool insert_state_unchanged(std::optional<std::span<const std::uint8_t>> new_state,
                            const std::optional<std::string>& stored);

// The number a parameter value holds when it is a finite JSON number (integers widened to a
// double); nothing otherwise.
std::optional<double> finite_param_number(const Json& value);
// The same for the parameter `key`; nothing when it is absent.
std::optional<double> finite_param_number(const Json& params, std::string_view key);

// The instrument commands' refusals for the values they are given.
CommandError instrument_value_not_a_number(std::string_view key);                            // "mix.instrument"
CommandError instrument_param_missing(std::string_view plugin, std::string_view key);        // "mix.instrument"
CommandError not_a_builtin_instrument(std::string_view command, std::string_view plugin);
CommandError builtin_param_missing(std::string_view command, std::string_view plugin, std::string_view param);

}  // namespace tessaphon::engine

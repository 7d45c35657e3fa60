#pragma once
// Mixer records read back from JSON values (track presets, command arguments). The value forms
// are those the writers in record_json.hpp give; ranges are left to whoever applies the record.
// Plug-in parameter objects are narrowed to their finite 32-bit values.
#include <expected>
#include <map>
#include <optional>
#include <string>

#include "tessaphon/engine/core/json_value.hpp"
#include "tessaphon/tssn/mixer.hpp"
#include "tessaphon/tssn/routing.hpp"

namespace tessaphon::engine {

// Failures are the reader's standard texts. A float given as null is refused: null is what the
// writers put for a value that was not finite, never a number to apply.
std::expected<tssn::Mixer, std::string> mixer_from_json(const Json& value);
std::expected<tssn::Insert, std::string> insert_from_json(const Json& value);
std::expected<tssn::SendSlot, std::string> send_slot_from_json(const Json& value);
std::expected<tssn::SurroundPan, std::string> surround_pan_from_json(const Json& value);
std::expected<tssn::OutputTarget, std::string> route_from_json(const Json& value);

// The entries whose value, made a 32-bit float, is finite; null entries go.
std::map<std::string, float> finite_param_map(const std::map<std::string, std::optional<double>>& params);

}  // namespace tessaphon::engine

#pragma once
// How mixer commands name one of a track's ten insert or send slots: an unsigned number below 10,
// or a text holding a letter "a" to "j" (either case) or a decimal number below 10.
#include <cstdint>
#include <expected>
#include <optional>
#include <string_view>

#include "tessaphon/engine/core/command_error.hpp"
#include "tessaphon/engine/core/json_value.hpp"

namespace tessaphon::engine {

class Engine;

// A slot read from text: trimmed of Unicode white space, ASCII letters folded; one letter "a" to
// "j", or an optional "+" followed by decimal digits naming a number below 10.
std::optional<std::uint8_t> parse_slot_text(std::string_view text);

// The slot under `key`: an unsigned integer below 10 or a text as `parse_slot_text` reads it.
// Every other value (negative or fractional numbers, booleans, null, lists) and a missing key
// give nothing.
std::optional<std::uint8_t> parse_slot_arg(const Json& params, std::string_view key);

struct TrackSlot {
  std::uint64_t track = 0;
  std::uint8_t slot = 0;
};

// The first target track of `command` and its `slot`; refuses with the target refusals, or with
// "`slot` must be 0..9 or a..j".
std::expected<TrackSlot, CommandError> resolve_track_and_slot(const Engine& engine, const Json& params,
                                                              std::string_view command);

}  // namespace tessaphon::engine

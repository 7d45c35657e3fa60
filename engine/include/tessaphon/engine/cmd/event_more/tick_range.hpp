#pragma once
// A timeline range checked for length and converted to ticks, as the tempo and chord commands
// take it.
#include <cstdint>
#include <expected>
#include <string_view>

#include "tessaphon/engine/core/command_error.hpp"
#include "tessaphon/engine/core/json_value.hpp"

namespace tessaphon::engine {

class Engine;

struct TickRange {
  std::int64_t start = 0;  // samples
  std::int64_t end = 0;
  std::int64_t start_tick = 0;
  std::int64_t end_tick = 0;
  friend bool operator==(const TickRange&, const TickRange&) = default;
};

// "start", "end" or "length", else the edit selection; refused with "select a range on the
// timeline" when it is empty and "the selection is too short" when both ends fall on one tick.
std::expected<TickRange, CommandError> resolve_tick_range(const Engine& engine, std::string_view command,
                                                          const Json& params);

}  // namespace tessaphon::engine

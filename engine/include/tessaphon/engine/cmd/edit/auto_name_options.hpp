#pragma once
// The one reader of the naming pattern that users give commands which name clips (`name`,
// `number`, `zeros`, `suffix`), so that its rules and refusals are the same everywhere.
#include <expected>
#include <optional>
#include <string_view>

#include "tessaphon/engine/core/command_error.hpp"
#include "tessaphon/engine/core/json_value.hpp"
#include "tessaphon/tssn/auto_names.hpp"

namespace tessaphon::engine {

inline constexpr std::uint64_t kMaxAutoNameNumber = 999'999'999;
inline constexpr std::uint64_t kMaxAutoNameZeros = 9;
// Name and suffix together, counted in Unicode scalar values.
inline constexpr std::size_t kMaxAutoNameCharacters = 227;

// The pattern (its `id` left 0), or none when no usable name is given (a name that is blank
// after trimming counts as none). Refusals are bad parameters of `command`, checked in the order
// name, suffix, number, zeros, length, and then `number`/`zeros`/`suffix` without a name.
std::expected<std::optional<tssn::AutoName>, CommandError> parse_auto_name_options(std::string_view command,
                                                                                   const Json& request);

}  // namespace tessaphon::engine

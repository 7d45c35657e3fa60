#pragma once
// The `group` argument of the group commands, turned into the id of a group of the session.
#include <cstdint>
#include <expected>
#include <string_view>

#include "tessaphon/engine/core/command_error.hpp"
#include "tessaphon/engine/core/json_value.hpp"
#include "tessaphon/tssn/session.hpp"

namespace tessaphon::engine {

// A non-negative integer names the group with that id; a text names the first group whose name
// is exactly that text or whose letter is that one-character text. Anything else, or no such
// group, is the bad-parameters refusal "unknown `group`" of `command`.
std::expected<std::uint64_t, CommandError> find_group_arg(const tssn::Session& session, const Json& params,
                                                          std::string_view command);

}  // namespace tessaphon::engine

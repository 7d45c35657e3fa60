#pragma once
// Result forms that handlers build beside the record conversions, and the helpers they share for
// errors and lenient decoding.
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "tessaphon/engine/core/command_error.hpp"
#include "tessaphon/engine/core/json_value.hpp"
#include "tessaphon/tssn/mixer.hpp"

namespace tessaphon::engine {

// An enumeration alternative that carries one value: {"<name>": value}, the value already in its
// own form (`json_number` for doubles, so NaN is null).
Json alternative_json(std::string_view name, Json value);

using TextSet = std::set<std::string, std::less<>>;
using TextDoubleMap = std::map<std::string, double, std::less<>>;

// {"key": number, ...}; a non-finite value is null.
Json text_double_map_json(const TextDoubleMap& map);

// The texts of an ordered set, or the keys of an ordered map, as an array in key order.
Json text_set_json(const TextSet& set);
Json key_list_json(const TextDoubleMap& map);

// "bad parameters for `{command}`: {error}".
CommandError bad_parameters_error(std::string_view command, std::string error);
// The plain message "{subject}: {error}".
CommandError path_error(std::string_view subject, std::string error);

// An insert record decoded from a JSON value as the session document holds one; a value that does
// not decode gives nothing, and the reason is dropped.
std::optional<tssn::Insert> insert_from_value(const Json& value);

}  // namespace tessaphon::engine

#pragma once
// Matching of output names, selection of keyed settings by prefix, narrowing of plug-in parameter
// objects and translation of ids on import: small helpers where the exact form of names and keys
// is the behaviour.
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tessaphon::engine {

// Same length in bytes, and equal once A to Z are folded to a to z; nothing else is folded.
bool names_match_ignoring_case(std::string_view a, std::string_view b);

// The keys that begin with `prefix` (bytes, case-sensitive), ascending; every key for "".
std::vector<std::string> keys_with_prefix(const std::set<std::string, std::less<>>& keys, std::string_view prefix);
std::vector<std::string> keys_with_prefix(const std::map<std::string, double, std::less<>>& values,
                                          std::string_view prefix);

// The entries whose value, made a 32-bit float, is finite; null entries go.
std::map<std::string, float> finite_param_map(const std::map<std::string, std::optional<double>>& params);

// Old id to the new id at its position in `new_ids`; positions past the end are dropped.
std::map<std::uint64_t, std::uint64_t> remap_ids(const std::map<std::uint64_t, std::size_t>& positions,
                                                 std::span<const std::uint64_t> new_ids);

}  // namespace tessaphon::engine

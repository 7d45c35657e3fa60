#pragma once
// The ids that a clip-group file's records carry, turned into the ids the session gave them on
// import.
#include <cstddef>
#include <cstdint>
#include <map>
#include <span>

namespace tessaphon::engine {

// Old id to the new id at its position in `new_ids`; positions past the end are dropped.
std::map<std::uint64_t, std::uint64_t> remap_ids(const std::map<std::uint64_t, std::size_t>& positions,
                                                 std::span<const std::uint64_t> new_ids);

}  // namespace tessaphon::engine

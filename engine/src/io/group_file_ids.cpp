#include "tessaphon/engine/io/group_file_ids.hpp"

namespace tessaphon::engine {

std::map<std::uint64_t, std::uint64_t> remap_ids(const std::map<std::uint64_t, std::size_t>& positions,
                                                 std::span<const std::uint64_t> new_ids) {
  std::map<std::uint64_t, std::uint64_t> ids;
  for (const auto& [old_id, position] : positions) {
    if (position < new_ids.size()) ids.emplace(old_id, new_ids[position]);
  }
  return ids;
}

}  // namespace tessaphon::engine

#include "tessaphon/engine/io/group_file_ids.hpp"

#include <gtest/gtest.h>

namespace tessaphon::engine {
namespace {

TEST(GroupFileIds, PositionsBecomeTheAssignedIds) {
  const std::uint64_t assigned[] = {501, 502};
  EXPECT_EQ(remap_ids({{7, 1}, {3, 0}, {9, 2}}, assigned), (std::map<std::uint64_t, std::uint64_t>{{3, 501}, {7, 502}}));
}

}  // namespace
}  // namespace tessaphon::engine

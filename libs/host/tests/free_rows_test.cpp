#include "tessaphon/host/free_rows.hpp"

#include <gtest/gtest.h>

using namespace tessaphon::host;

TEST(FreeRows, ListsRowsWithRoomInSomeGroup) {
  struct Case {
    const char* what;
    std::vector<RowGroup> groups;
    std::vector<TakenCell> taken;
    std::vector<RowRange> free;
  };
  const std::uint64_t huge = std::uint64_t{1} << 63;
  const Case cases[] = {
      {"no groups", {}, {{0, 0}}, {}},
      {"empty row ranges", {{5, 5, 0, 3}, {7, 2, 0, 3}}, {}, {}},
      {"full in its only group, free in another",
       {{0, 3, 0, 2}, {2, 5, 0, 1}},
       {{1, 0}, {1, 1}, {2, 0}},
       {{0, 1}, {2, 5}}},
      {"a group without columns offers no room", {{0, 4, 3, 3}, {0, 4, 5, 2}}, {}, {}},
      {"a repeated cell counts twice", {{0, 2, 0, 2}}, {{0, 1}, {0, 1}}, {{1, 2}}},
      {"cells outside the group's columns do not count", {{0, 1, 0, 2}}, {{0, 2}, {0, 3}},
       {{0, 1}}},
      {"overlapping groups merge into one run", {{0, 3, 0, 1}, {2, 6, 0, 1}, {6, 7, 0, 1}}, {},
       {{0, 7}}},
      {"taken cells listed out of row order", {{0, 3, 0, 1}}, {{2, 0}, {0, 0}}, {{1, 2}}},
      {"2^63 rows stay a range", {{0, huge, 0, 4}}, {{5, 0}, {5, 1}, {5, 2}, {5, 3}},
       {{0, 5}, {6, huge}}},
      {"the last rows of the number range",
       {{UINT64_MAX - 2, UINT64_MAX, 0, 1}},
       {{UINT64_MAX - 1, 0}},
       {{UINT64_MAX - 2, UINT64_MAX - 1}}},
  };
  for (const auto& c : cases) EXPECT_EQ(free_rows(c.groups, c.taken), c.free) << c.what;
}

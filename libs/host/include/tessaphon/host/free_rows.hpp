#pragma once
#include <cstdint>
#include <span>
#include <vector>

namespace tessaphon::host {

// Rows first_row up to (not including) end_row, each with the cells first_column up to (not
// including) end_column.
struct RowGroup {
  std::uint64_t first_row = 0;
  std::uint64_t end_row = 0;
  std::uint32_t first_column = 0;
  std::uint32_t end_column = 0;
  friend bool operator==(const RowGroup&, const RowGroup&) = default;
};

struct TakenCell {
  std::uint64_t row = 0;
  std::uint32_t column = 0;
  friend bool operator==(const TakenCell&, const TakenCell&) = default;
};

// A run of rows, first up to (not including) end.
struct RowRange {
  std::uint64_t first = 0;
  std::uint64_t end = 0;
  friend bool operator==(const RowRange&, const RowRange&) = default;
};

// The rows that still have a free cell in at least one group that holds them, as ascending,
// separate runs. A row is full in a group when the taken cells of that row inside the group's
// columns (each listed cell counted, repeats included) are at least the group's width. The work
// depends on the number of groups and taken cells, never on how many rows the groups span.
std::vector<RowRange> free_rows(std::span<const RowGroup> groups,
                                std::span<const TakenCell> taken);

}  // namespace tessaphon::host

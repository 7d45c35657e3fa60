#include "tessaphon/host/free_rows.hpp"

#include <algorithm>

namespace tessaphon::host {
namespace {

std::uint64_t width_of(const RowGroup& g) {
  return g.end_column > g.first_column ? g.end_column - g.first_column : 0;
}

bool row_has_room(std::uint64_t row, std::span<const RowGroup> groups,
                  std::span<const TakenCell> cells_of_row) {
  for (const auto& g : groups) {
    if (row < g.first_row || row >= g.end_row) continue;
    const auto in_group = std::ranges::count_if(cells_of_row, [&](const TakenCell& c) {
      return c.column >= g.first_column && c.column < g.end_column;
    });
    if (static_cast<std::uint64_t>(in_group) < width_of(g)) return true;
  }
  return false;
}

}  // namespace

std::vector<RowRange> free_rows(std::span<const RowGroup> groups,
                                std::span<const TakenCell> taken) {
  // Only rows with taken cells can be full; every other row of a group with any width is free.
  std::vector<RowRange> spans;
  for (const auto& g : groups)
    if (g.end_row > g.first_row && width_of(g) > 0) spans.push_back({g.first_row, g.end_row});
  std::ranges::sort(spans, {}, &RowRange::first);
  std::vector<RowRange> merged;
  for (const auto& s : spans) {
    if (!merged.empty() && s.first <= merged.back().end) merged.back().end =
        std::max(merged.back().end, s.end);
    else merged.push_back(s);
  }

  std::vector<TakenCell> cells(taken.begin(), taken.end());
  std::ranges::stable_sort(cells, {}, &TakenCell::row);
  std::vector<std::uint64_t> full;
  for (std::size_t i = 0; i < cells.size();) {
    std::size_t j = i;
    while (j < cells.size() && cells[j].row == cells[i].row) ++j;
    const std::uint64_t row = cells[i].row;
    if (!row_has_room(row, groups, std::span(cells).subspan(i, j - i))) full.push_back(row);
    i = j;
  }

  // Cut the full rows out of the merged runs.
  std::vector<RowRange> result;
  auto next_full = full.begin();
  for (RowRange run : merged) {
    while (next_full != full.end() && *next_full < run.first) ++next_full;
    while (next_full != full.end() && *next_full < run.end) {
      if (*next_full > run.first) result.push_back({run.first, *next_full});
      run.first = *next_full + 1;
      ++next_full;
    }
    if (run.first < run.end) result.push_back(run);
  }
  return result;
}

}  // namespace tessaphon::host

#pragma once
// Laying children out in grid columns over several passes: a measuring pass, then placing passes
// that use what the previous pass measured, and a check whether another pass is needed.
#include <cstddef>
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "tessaphon/behavior/geometry.hpp"

namespace tessaphon::behavior {

// Tags of a column track. `Auto` columns grow with their content, `Share` columns split the width
// the others leave by weight; kinds 2 and 3 always get width 0; any other tag reads as `Fixed`.
inline constexpr std::uint32_t kGridAuto = 0;
inline constexpr std::uint32_t kGridFixed = 1;
inline constexpr std::uint32_t kGridShare = 4;

struct GridTrack {
  std::uint32_t tag = kGridAuto;
  float value = 0;  // the width of a fixed column, the weight of a shared one
};

// What one pass hands to the next; all lists empty for the measuring pass.
struct GridMeasure {
  std::vector<float> widths;      // largest measured cell width per column
  std::vector<float> heights;     // row heights
  std::vector<float> min_widths;  // minimum content width per column
};

struct GridState {
  std::vector<GridTrack> tracks;
  std::vector<bool> is_share;
  std::vector<float> widths;      // column widths in force
  std::vector<float> min_widths;
  std::vector<float> rows;        // row heights of this pass
  std::vector<float> seen_widths;   // largest cell width placed per column in this pass
  std::vector<float> seen_heights;  // largest cell height placed per row in this pass
  std::vector<float> extra;       // kept for the layout solver; the grid leaves it empty
  float column_gap = 0, row_gap = 0;
  std::uint64_t placed = 0;
  Rect rect;
  bool right_to_left = false;
  bool measuring = false;
  // An `Auto` column's room counts the other `Auto` columns at their minimum widths.
  bool auto_room_mode = false;

  std::size_t column_count() const { return tracks.empty() ? 1 : tracks.size(); }
};

GridState grid_new(Rect rect, bool right_to_left, std::span<const GridTrack> tracks, const GridMeasure& measure,
                   float column_gap, float row_gap);

// For the measuring pass: `Share` columns are measured like `Auto` ones and the measured widths
// of the previous pass are ignored.
GridState grid_new_measuring(Rect rect, bool right_to_left, std::span<const GridTrack> tracks,
                             const GridMeasure& measure, float column_gap, float row_gap);

// Places the next cell, measured at (width, height), and returns its rectangle.
Rect grid_place_cell(GridState& state, float width, float height);

// The rectangle the next cell may occupy, without placing it.
Rect grid_peek_cell(const GridState& state);

// (width, height) available to the next cell before it is measured; infinite in width for
// `Auto` and `Share` columns while measuring.
std::pair<float, float> grid_cell_room(const GridState& state);

// Whether what this pass saw needs another pass.
bool grid_wants_remeasure(const GridState& state);

// One start width per track: measured width for `Auto`, 0 for kinds 2, 3 and `Share`, the
// value otherwise.
std::vector<float> grid_track_start_widths(std::span<const GridTrack> tracks, std::span<const float> measured);

}  // namespace tessaphon::behavior

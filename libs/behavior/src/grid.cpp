#include "tessaphon/behavior/grid.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tessaphon::behavior {

namespace {

float entry(std::span<const float> list, std::size_t i) { return i < list.size() ? list[i] : 0.0F; }

// Splits the width the other columns leave among the `Share` columns by weight.
void share_out(std::span<const GridTrack> tracks, std::vector<float>& w, float rect_width, std::size_t columns,
               float gap) {
  double weights = 0.0;
  float taken = 0.0F;
  for (const GridTrack& t : tracks)
    if (t.tag == kGridShare) weights += t.value;
  for (const float x : w) taken += x;
  if (!(weights > 0.0)) return;
  const float room = std::fmax(rect_width - taken - static_cast<float>(columns - 1) * gap, 0.0F);
  for (std::size_t i = 0; i < tracks.size(); ++i)
    if (tracks[i].tag == kGridShare) w[i] = static_cast<float>(tracks[i].value * room / weights);
}

struct CellAt {
  std::size_t column = 0;
  std::uint64_t row = 0;
  float x = 0, y = 0;  // offsets from the rect's start
};

CellAt cell_at(const GridState& s) {
  const std::size_t columns = s.column_count();
  CellAt c;
  c.column = static_cast<std::size_t>(s.placed % columns);
  c.row = s.placed / columns;
  const std::size_t before_columns = std::min(c.column, s.widths.size());
  for (std::size_t j = 0; j < before_columns; ++j) c.x += s.widths[j] + s.column_gap;
  const std::size_t before_rows = static_cast<std::size_t>(std::min<std::uint64_t>(c.row, s.rows.size()));
  for (std::size_t k = 0; k < before_rows; ++k) c.y += s.rows[k] + s.row_gap;
  return c;
}

}  // namespace

std::vector<float> grid_track_start_widths(std::span<const GridTrack> tracks, std::span<const float> measured) {
  std::vector<float> out(tracks.size());
  for (std::size_t i = 0; i < tracks.size(); ++i) {
    switch (tracks[i].tag) {
      case kGridAuto: out[i] = entry(measured, i); break;
      case 2:
      case 3:
      case kGridShare: out[i] = 0.0F; break;
      default: out[i] = tracks[i].value; break;
    }
  }
  return out;
}

GridState grid_new(Rect rect, bool right_to_left, std::span<const GridTrack> tracks, const GridMeasure& measure,
                   float column_gap, float row_gap) {
  GridState s;
  s.tracks.assign(tracks.begin(), tracks.end());
  s.rect = rect;
  s.right_to_left = right_to_left;
  s.column_gap = column_gap;
  s.row_gap = row_gap;
  std::vector<float> measured(tracks.size());
  for (std::size_t i = 0; i < tracks.size(); ++i)
    measured[i] = std::fmax(entry(measure.widths, i), entry(measure.min_widths, i));
  s.widths = grid_track_start_widths(tracks, measured);
  share_out(tracks, s.widths, rect.width(), s.column_count(), column_gap);
  for (std::size_t i = 0; i < tracks.size(); ++i)
    if (tracks[i].tag == kGridShare) s.widths[i] = std::fmax(s.widths[i], entry(measure.min_widths, i));
  s.is_share.resize(tracks.size());
  for (std::size_t i = 0; i < tracks.size(); ++i) s.is_share[i] = tracks[i].tag == kGridShare;
  s.min_widths = measure.min_widths;
  s.rows = measure.heights;
  return s;
}

GridState grid_new_measuring(Rect rect, bool right_to_left, std::span<const GridTrack> tracks,
                             const GridMeasure& measure, float column_gap, float row_gap) {
  std::vector<GridTrack> autos(tracks.begin(), tracks.end());
  for (GridTrack& t : autos)
    if (t.tag == kGridShare) t = {kGridAuto, 0.0F};
  GridMeasure without_widths{{}, measure.heights, measure.min_widths};
  GridState s = grid_new(rect, right_to_left, autos, without_widths, column_gap, row_gap);
  for (std::size_t i = 0; i < tracks.size(); ++i) s.is_share[i] = tracks[i].tag == kGridShare;
  return s;
}

Rect grid_place_cell(GridState& s, float width, float height) {
  const CellAt at = cell_at(s);
  s.placed += 1;
  if (s.seen_widths.size() < s.column_count()) s.seen_widths.resize(s.column_count(), 0.0F);
  s.seen_widths[at.column] = std::fmax(s.seen_widths[at.column], width);
  const std::size_t row = static_cast<std::size_t>(at.row);
  if (s.seen_heights.size() < row + 1) s.seen_heights.resize(row + 1, 0.0F);
  s.seen_heights[row] = std::fmax(s.seen_heights[row], height);
  const bool has_column = at.column < s.tracks.size() && at.column < s.widths.size();
  if (has_column && s.tracks[at.column].tag == kGridAuto) s.widths[at.column] = std::fmax(s.widths[at.column], width);
  const float cell_w = at.column < s.widths.size() ? s.widths[at.column] : width;
  const float cell_h = row < s.rows.size() ? s.rows[row] : height;
  const float x = s.right_to_left ? s.rect.max.x - at.x - cell_w : s.rect.min.x + at.x;
  const float y = s.rect.min.y + at.y;
  return {{x, y}, {x + cell_w, y + cell_h}};
}

std::pair<float, float> grid_cell_room(const GridState& s) {
  const CellAt at = cell_at(s);
  const float height = std::fmax(s.rect.height() - at.y, 0.0F);
  const std::size_t c = at.column;
  constexpr float kInf = std::numeric_limits<float>::infinity();
  if (c >= s.tracks.size()) return {entry(s.widths, c), height};
  const std::uint32_t tag = s.tracks[c].tag;
  const bool share = c < s.is_share.size() && s.is_share[c];
  if (s.measuring && (share || tag == kGridAuto)) return {kInf, height};
  if (tag != kGridAuto) return {entry(s.widths, c), height};
  const std::size_t columns = s.column_count();
  const std::size_t upto = std::min({columns, s.is_share.size(), s.widths.size(), s.min_widths.size()});
  float others = 0.0F;
  for (std::size_t j = 0; j < upto; ++j) {
    if (j == c) continue;
    const bool at_minimum = s.is_share[j] || (s.auto_room_mode && s.tracks[j].tag == kGridAuto);
    others += at_minimum ? s.min_widths[j] : s.widths[j];
  }
  return {std::fmax(s.rect.width() - others - static_cast<float>(columns - 1) * s.column_gap, 0.0F), height};
}

Rect grid_peek_cell(const GridState& s) {
  const CellAt at = cell_at(s);
  const auto [w, h] = grid_cell_room(s);
  const float span = std::isfinite(w) ? w : s.rect.width();
  const float x = s.right_to_left ? s.rect.max.x - at.x - span : s.rect.min.x + at.x;
  const float y = s.rect.min.y + at.y;
  return {{x, y}, {x + w, y + h}};
}

bool grid_wants_remeasure(const GridState& s) {
  const float rect_width = s.rect.width();
  const std::size_t columns = s.column_count();
  if (!std::isfinite(rect_width) || columns < 2) return false;
  const float gaps = static_cast<float>(columns - 1) * s.column_gap;
  float need = gaps;
  for (std::size_t j = 0; j < s.seen_widths.size(); ++j)
    if (!(j < s.is_share.size() && s.is_share[j])) need += s.seen_widths[j];
  if (need > rect_width + 0.5F) return true;
  std::vector<float> w = grid_track_start_widths(s.tracks, s.seen_widths);
  share_out(s.tracks, w, rect_width, columns, s.column_gap);
  for (std::size_t j = 0; j < s.tracks.size() && j < s.seen_widths.size(); ++j)
    if (j < s.is_share.size() && s.is_share[j] && s.seen_widths[j] > w[j] + 0.5F) return true;
  return false;
}

}  // namespace tessaphon::behavior

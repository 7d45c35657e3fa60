#include "tessaphon/ui_widgets/tabs/strip.hpp"

#include <algorithm>
#include <cmath>

namespace tessaphon::ui_widgets {

namespace {

// Both bounds of one axis; a NaN corner takes the other corner's coordinate.
void axis_bounds(float a, float b, float& lo, float& hi) {
  if (std::isnan(a)) a = b;
  if (std::isnan(b)) b = a;
  lo = std::min(a, b);
  hi = std::max(a, b);
}

bool holds(const std::vector<std::uint64_t>& list, std::uint64_t id) {
  return std::find(list.begin(), list.end(), id) != list.end();
}

}  // namespace

std::vector<std::uint64_t> band_hits(const StripItems& items, const std::vector<std::size_t>& candidates,
                                     const Band& band) {
  std::vector<std::uint64_t> hits;
  for (const std::size_t i : candidates) {
    if (items.is_absent(i) || items.is_skipped(i)) continue;
    const std::uint64_t id = items.id(i);
    const float start = items.start(i);
    if (items.cross_extent() >= band.min_y && start + items.size(i) >= band.min_x && start <= band.max_x &&
        band.max_y >= 0.0F)
      hits.push_back(id);
  }
  return hits;
}

std::vector<std::uint64_t> merge_band_selection(const BandRequest& request, const StripItems& items,
                                                std::vector<std::size_t> candidates) {
  Band band;
  axis_bounds(request.a[0], request.b[0], band.min_x, band.max_x);
  axis_bounds(request.a[1], request.b[1], band.min_y, band.max_y);
  std::vector<std::uint64_t> hits = band_hits(items, candidates, band);
  const std::vector<std::uint64_t>& current = request.selection;
  std::vector<std::uint64_t> out;
  switch (request.mode) {
    case BandSelectMode::Replace: return hits;
    case BandSelectMode::Add:
      out = current;
      for (const std::uint64_t id : hits)
        if (!holds(current, id)) out.push_back(id);
      return out;
    case BandSelectMode::Toggle:
      for (const std::uint64_t id : current)
        if (!holds(hits, id)) out.push_back(id);
      for (const std::uint64_t id : hits)
        if (!holds(current, id)) out.push_back(id);
      return out;
    case BandSelectMode::Subtract:
      for (const std::uint64_t id : current)
        if (!holds(hits, id)) out.push_back(id);
      return out;
  }
  return hits;
}

}  // namespace tessaphon::ui_widgets

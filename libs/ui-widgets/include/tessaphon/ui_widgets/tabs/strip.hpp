#pragma once
// A tab strip's selection band: dragging a rubber-band rectangle across the strip replaces, adds
// to, toggles or reduces its selection.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace tessaphon::ui_widgets {

// What the strip's items report to the band, by item index.
class StripItems {
 public:
  virtual ~StripItems() = default;
  // An absent or skipped item is never hit.
  virtual bool is_absent(std::size_t index) const = 0;
  virtual bool is_skipped(std::size_t index) const = 0;
  virtual std::uint64_t id(std::size_t index) const = 0;
  // The item's span along the strip: [start, start + size].
  virtual float start(std::size_t index) const = 0;
  virtual float size(std::size_t index) const = 0;
  // How far the strip reaches across its axis.
  virtual float cross_extent() const = 0;
};

enum class BandSelectMode : std::uint8_t { Replace, Add, Toggle, Subtract };

struct BandRequest {
  std::vector<std::uint64_t> selection;  // in selection order
  float a[2] = {0, 0};                   // one corner (x, y)
  float b[2] = {0, 0};                   // the opposite corner
  BandSelectMode mode = BandSelectMode::Replace;
};

// A normalised band: minimum and maximum corners.
struct Band {
  float min_x = 0, min_y = 0, max_x = 0, max_y = 0;
};

// The ids of the candidate items the band touches, in candidate order; bounds are inclusive and a
// NaN on either side of a comparison misses.
std::vector<std::uint64_t> band_hits(const StripItems& items, const std::vector<std::size_t>& candidates,
                                     const Band& band);

// The selection after the band: the hits (Replace), the selection plus new hits (Add), the
// selection without hits plus new hits (Toggle), or the selection without hits (Subtract). A NaN
// coordinate of one corner takes the other corner's for both bounds of that axis.
std::vector<std::uint64_t> merge_band_selection(const BandRequest& request, const StripItems& items,
                                                std::vector<std::size_t> candidates);

}  // namespace tessaphon::ui_widgets

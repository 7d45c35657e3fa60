#pragma once
// Sharing a strip's width among its items (tabs, grouped entries): which items stay visible, how
// wide each is, and which go into the overflow list behind an overflow control. Widths and
// lengths are sanitised, never refused: a non-finite value counts as 0.
#include <cstddef>
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

namespace tessaphon::behavior {

struct FitVisible {
  std::size_t index = 0;
  float width = 0;
  friend bool operator==(const FitVisible&, const FitVisible&) = default;
};

struct FitResult {
  std::vector<FitVisible> visible;    // ascending index
  std::vector<std::size_t> overflow;  // ascending index
  float overflow_width = 0;           // 0 when nothing overflows
  friend bool operator==(const FitResult&, const FitResult&) = default;
};

// Items shrink by one common cap (never below min(width, `min_width`)); what does not fit even
// then overflows. With `keep_active` the active item keeps its width and the others fill the rest
// in order; without it, later narrower items may still take a place an earlier one could not.
// An `active` index past the end designates the last item.
FitResult fit_shrink_or_overflow(std::span<const float> widths, std::size_t active, bool keep_active, float available,
                                 float min_width, float overflow_control);

// Items keep their widths (only the active one may shrink); the items flagged preferred (1) are
// placed first, then the others, each pass stopping at the first item that does not fit.
// `preferred` may be shorter than `widths`; a missing flag counts as 0.
FitResult fit_preferred_or_overflow(std::span<const float> widths, std::size_t active,
                                    std::span<const std::uint8_t> preferred, float available, float overflow_control);

// Shrinks the subset `items` of `widths` by one common cap so their total fits `budget`, then
// hands out the widths in subset order; the last items get what is left, down to 0.
std::vector<FitVisible> fit_common_cap(std::span<const float> widths, std::span<const std::size_t> items,
                                       float budget, float min_width);

enum class FitPolicy : std::uint8_t { MayHide = 0, NeverHide = 1, AlwaysHide = 2 };

struct GroupFitItem {
  bool collapsible = false;  // has a compact form
  float compact_width = 0;
  float width = 0;
  std::uint16_t group = 0;   // neighbours of one group are `inner_gap` apart, else `outer_gap`
  FitPolicy policy = FitPolicy::MayHide;
};

struct GroupFitResult {
  std::vector<std::size_t> shown;      // ascending
  std::vector<std::size_t> hidden;     // ascending, go to the overflow list
  std::vector<std::size_t> collapsed;  // ascending, subset of `shown`, drawn compact
  friend bool operator==(const GroupFitResult&, const GroupFitResult&) = default;
};

// Collapses items from the end, then hides items from the end, until the strip fits; items with
// `AlwaysHide` are always hidden and make room for the overflow control.
GroupFitResult fit_collapse_or_hide(std::span<const GroupFitItem> items, float available, float inner_gap,
                                    float outer_gap, float overflow_control);

}  // namespace tessaphon::behavior

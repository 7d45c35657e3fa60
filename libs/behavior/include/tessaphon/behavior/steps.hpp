#pragma once
// One-dimensional keyboard steps of spans and bounded values, offset clamping, auto-scroll speed
// near a list's edge and placing one child along a span.
#include <cstdint>
#include <optional>
#include <utility>

#include "tessaphon/behavior/geometry.hpp"
#include "tessaphon/keymap/key.hpp"

namespace tessaphon::behavior {

// The navigation steps keyboard handling produces.
enum class StepKind : std::uint8_t { Left, Right, Up, Down, PageUp, PageDown, Home, End };

// A span [start, end] that moves inside the bounds [min, max].
struct SpanInBounds {
  double min = 0, max = 0, start = 0, end = 0;
};

// The span moved a whole length per page step, or pinned to a bound by Home and End; it keeps
// its length. No answer for other kinds, or when `min` is NaN (there is nothing to clamp to).
std::optional<std::pair<double, double>> step_span_in_bounds(const SpanInBounds& span, StepKind kind);

struct SteppedValue {
  double value = 0, min = 0, max = 0;
  double step = 0, page_step = 0;
  double fine_step = 0;  // callers use a tenth of `step`
};

// The value after a key: arrows along the value's orientation step by `step` (Cmd: `page_step`,
// Alt: `fine_step`), pages by `page_step`, Home and End go to the bounds. No answer (the key stays
// unconsumed) for arrows across the orientation, and for bounds that cannot hold a value: min
// above max or a NaN bound.
std::optional<double> step_value_by_key(const SteppedValue& v, bool vertical, StepKind kind,
                                        keymap::Modifiers modifiers);

// Each component clamped to [-limit, limit]; a non-finite component becomes 0, and a negative or
// NaN limit counts as 0.
Vec2 clamp_offset(Vec2 offset, float limit);

struct AutoScrollState {
  std::uint32_t active = 0;  // 1 while a drag may scroll
  float anchor = 0;
  std::uint32_t ticks = 0;   // frames that scrolled, saturating
};

// The scroll for this frame while something is dragged `pointer.y - anchor` away from the
// anchor: nothing within 15 units, then faster with the distance, against its direction
// (`reverse` flips it). `dt` counts at most 0.1 s; a non-finite `dt` scrolls nothing.
Vec2 auto_scroll_step(AutoScrollState& state, bool count_tick, Vec2 pointer, bool reverse, double dt);

struct SpanItem {
  float length = 0;
  float fill = 0;   // what the item wants when it stretches
  float trail = 0;  // gap after the item
};

struct PlaceSpan {
  float start = 0, pad = 0, end = 0;
  std::uint32_t payload = 0;  // carried through unchanged
  bool at_end = false;        // the item sits at the span's end
};

struct SpanPlacement {
  float item_start = 0, item_end = 0;
  float before = 0;
  float carry = 0;
  float rest_start = 0, rest_end = 0;  // the span left for what follows
  float after = 0;
  std::uint32_t payload = 0;
  bool stretched = false;
  friend bool operator==(const SpanPlacement&, const SpanPlacement&) = default;
};

// Places one child along `span`: its extent, the paddings before and after it, the advanced
// carry and the rest of the span.
SpanPlacement place_in_span(const SpanItem& item, const PlaceSpan& span, bool shifted, float max_length, float carry,
                            float shift_base, float shift);

}  // namespace tessaphon::behavior

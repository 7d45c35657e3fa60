#pragma once
// One window's input as a pass sees it: the events, the keys held, the pointer and its clicks.
#include <array>
#include <cstdint>
#include <deque>
#include <optional>
#include <set>
#include <vector>

#include "tessaphon/gui/input.hpp"

namespace tessaphon::gui {

// When a press and a release make a click, and how the wheel scrolls and zooms.
struct InputOptions {
  // A press and release at most this far apart (points) and this long apart (seconds) click.
  float max_click_distance = 6.0f;
  double max_click_duration = 0.8;
  // Two clicks at most this long apart make a double click.
  double max_double_click_delay = 0.3;
  // Points scrolled by one wheel line.
  float line_scroll_points = 40.0f;
  // Zoom per point scrolled while the zoom modifier is held.
  float scroll_zoom_speed = 1.0f / 200.0f;
  // Which modifier turns the wheel into zoom, horizontal and vertical scrolling.
  Modifiers zoom_modifier{.command = true};
  Modifiers horizontal_scroll_modifier{.shift = true};
  Modifiers vertical_scroll_modifier{.alt = true};
  friend bool operator==(const InputOptions&, const InputOptions&) = default;
};

struct Click {
  // 1 for a single click, 2 for a double click.
  std::uint32_t count = 1;
  friend bool operator==(const Click&, const Click&) = default;
};

struct PointerEvent {
  PointerButton button = PointerButton::Primary;
  Vec2 pos;
  bool pressed = false;
  Modifiers modifiers;
  // A release that completed a click carries it.
  std::optional<Click> click;
  friend bool operator==(const PointerEvent&, const PointerEvent&) = default;
};

struct PointerSample {
  double time = 0.0;
  Vec2 pos;
  friend bool operator==(const PointerSample&, const PointerSample&) = default;
};

inline constexpr std::size_t kPointerButtonCount = 5;

struct PointerState {
  std::optional<Vec2> latest_pos;
  std::optional<Vec2> press_origin;
  std::optional<double> press_time;
  std::array<bool, kPointerButtonCount> down{};
  // The pointer moved farther than a click allows since the last press.
  bool moved_too_much_for_click = false;
  // The time of the last click, for double clicks; negative when none.
  double last_click_time = -1.0;
  std::uint32_t last_click_count = 0;
  // Recent positions: at least 2 and at most 1000 samples over at most 0.1 s.
  std::deque<PointerSample> history;
  // This pass's presses and releases.
  std::vector<PointerEvent> events;
  friend bool operator==(const PointerState&, const PointerState&) = default;
};

struct InputState {
  // The pass's events as the toolkit received them, and the list widgets consume from.
  std::vector<Event> raw_events;
  std::vector<Event> events;
  Modifiers modifiers;
  double time = 0.0;
  float pixels_per_point = 1.0f;
  std::uint32_t max_texture_side = 2048;
  ViewportInfo viewport;
  std::set<Key> keys_down;
  PointerState pointer;
  // The pass's wheel scroll in points and its zoom factor (1: none).
  Vec2 scroll_delta;
  float zoom_delta = 1.0f;
  InputOptions options;
  friend bool operator==(const InputState&, const InputState&) = default;
};

// The state of a window's next pass: `previous` carries what lasts over passes (keys held, the
// pointer, click timing); `raw` brings the pass's events. `pixels_per_point` is the window's
// native scale times the zoom factor.
InputState next_input_state(InputState previous, const RawInput& raw, float pixels_per_point);

// The pointer as the toolkit starts it: nothing down, position unknown, default click limits.
PointerState default_pointer_state();

}  // namespace tessaphon::gui

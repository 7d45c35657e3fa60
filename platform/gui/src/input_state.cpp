#include "tessaphon/gui/input_state.hpp"

#include <cmath>
#include <type_traits>
#include <utility>

namespace tessaphon::gui {

namespace {

constexpr std::size_t kMinHistory = 2;
constexpr std::size_t kMaxHistory = 1000;
constexpr double kHistorySeconds = 0.1;

float distance(Vec2 a, Vec2 b) {
  return std::hypot(a.x - b.x, a.y - b.y);
}

void remember_position(PointerState& p, double time, Vec2 pos) {
  p.history.push_back({time, pos});
  while (p.history.size() > kMaxHistory) p.history.pop_front();
  while (p.history.size() > kMinHistory && time - p.history.front().time > kHistorySeconds)
    p.history.pop_front();
}

void pointer_moved(InputState& s, Vec2 pos) {
  PointerState& p = s.pointer;
  p.latest_pos = pos;
  remember_position(p, s.time, pos);
  if (p.press_origin && distance(*p.press_origin, pos) > s.options.max_click_distance)
    p.moved_too_much_for_click = true;
}

void pointer_button(InputState& s, const PointerButtonEvent& e) {
  PointerState& p = s.pointer;
  pointer_moved(s, e.pos);
  const auto index = static_cast<std::size_t>(e.button);
  PointerEvent out{e.button, e.pos, e.pressed, e.modifiers, std::nullopt};
  if (e.pressed) {
    p.press_origin = e.pos;
    p.press_time = s.time;
    p.moved_too_much_for_click = false;
    p.down[index] = true;
  } else {
    // A release without its press (the press went to another window) clicks nothing.
    const bool was_down = p.down[index];
    p.down[index] = false;
    const bool quick = p.press_time && s.time - *p.press_time <= s.options.max_click_duration;
    if (was_down && quick && !p.moved_too_much_for_click) {
      const bool follows = p.last_click_time >= 0.0 &&
                           s.time - p.last_click_time <= s.options.max_double_click_delay;
      const std::uint32_t count = follows && p.last_click_count == 1 ? 2 : 1;
      out.click = Click{count};
      p.last_click_time = s.time;
      p.last_click_count = count;
    }
    bool any_down = false;
    for (bool d : p.down) any_down = any_down || d;
    if (!any_down) p.press_origin.reset();
  }
  p.events.push_back(out);
}

void wheel(InputState& s, const MouseWheelEvent& e) {
  float per_unit = 1.0f;
  switch (e.unit) {
    case WheelUnit::Point:
      break;
    case WheelUnit::Line:
      per_unit = s.options.line_scroll_points;
      break;
    case WheelUnit::Page:
      per_unit = s.viewport.inner_rect ? s.viewport.inner_rect->height() : 0.0f;
      break;
  }
  const Vec2 points{e.delta.x * per_unit, e.delta.y * per_unit};
  if (e.modifiers.command && s.options.zoom_modifier.command) {
    s.zoom_delta *= std::exp(points.y * s.options.scroll_zoom_speed);
  } else {
    s.scroll_delta.x += points.x;
    s.scroll_delta.y += points.y;
  }
}

void zoom(InputState& s, float factor) {
  // A factor that is not a positive finite number is a windowing fault; it changes nothing.
  if (!std::isfinite(factor) || factor <= 0.0f) return;
  const float product = s.zoom_delta * factor;
  s.zoom_delta = std::isfinite(product) ? product : 1.0f;
}

}  // namespace

PointerState default_pointer_state() {
  return PointerState{};
}

InputState next_input_state(InputState previous, const RawInput& raw, float pixels_per_point) {
  InputState s = std::move(previous);
  s.time = raw.time;
  s.pixels_per_point = pixels_per_point;
  if (raw.max_texture_side) s.max_texture_side = *raw.max_texture_side;
  s.viewport = raw.viewport();
  s.modifiers = raw.modifiers;
  s.raw_events = raw.events;
  s.events = raw.events;
  s.pointer.events.clear();
  s.scroll_delta = {};
  s.zoom_delta = 1.0f;
  for (const Event& event : raw.events) {
    std::visit(
        [&s](const auto& e) {
          using E = std::decay_t<decltype(e)>;
          if constexpr (std::is_same_v<E, KeyEvent>) {
            if (e.pressed) {
              s.keys_down.insert(e.key);
            } else {
              s.keys_down.erase(e.key);
            }
          } else if constexpr (std::is_same_v<E, ModifiersChangedEvent>) {
            s.modifiers = e.modifiers;
          } else if constexpr (std::is_same_v<E, PointerMovedEvent>) {
            pointer_moved(s, e.pos);
          } else if constexpr (std::is_same_v<E, PointerButtonEvent>) {
            pointer_button(s, e);
          } else if constexpr (std::is_same_v<E, PointerGoneEvent>) {
            s.pointer.latest_pos.reset();
          } else if constexpr (std::is_same_v<E, MouseWheelEvent>) {
            wheel(s, e);
          } else if constexpr (std::is_same_v<E, ZoomEvent>) {
            zoom(s, e.factor);
          } else if constexpr (std::is_same_v<E, WindowFocusedEvent>) {
            // Keys released while another window had the focus never come back as releases.
            if (!e.focused) s.keys_down.clear();
          }
        },
        event);
  }
  return s;
}

}  // namespace tessaphon::gui

// The context's queries and edits of a window's input.
#include <algorithm>

#include "context_state.hpp"
#include "tessaphon/gui/context.hpp"

namespace tessaphon::gui {

namespace {

template <typename F>
auto with_current_input(Context::State& s, F&& f) {
  // Reaching a window's state makes it, so even the reads take the exclusive lock.
  std::lock_guard lock(s.mutex);
  return f(s.current_viewport().input);
}

std::size_t presses_of(const InputState& in, Key key) {
  return static_cast<std::size_t>(std::ranges::count_if(in.events, [key](const Event& e) {
    const auto* k = std::get_if<KeyEvent>(&e);
    return k != nullptr && k->pressed && k->key == key;
  }));
}

bool qualifying_tab(const Event& e) {
  const auto* k = std::get_if<KeyEvent>(&e);
  return k != nullptr && k->key == Key::Tab && k->pressed && !k->modifiers.alt &&
         !k->modifiers.ctrl && !k->modifiers.mac_cmd && !k->modifiers.command;
}

// The repeat mark of a key event that came back from the windowing layer is not compared.
bool same_injected(const Event& window, const Event& injected) {
  const auto* a = std::get_if<KeyEvent>(&window);
  const auto* b = std::get_if<KeyEvent>(&injected);
  if (a != nullptr && b != nullptr) {
    return a->key == b->key && a->physical_key == b->physical_key && a->pressed == b->pressed &&
           a->modifiers == b->modifiers;
  }
  return window == injected;
}

bool run_present(const std::vector<Event>& events, std::span<const Event> injected,
                 std::size_t index) {
  if (index > events.size() || events.size() - index < injected.size()) return false;
  for (std::size_t i = 0; i < injected.size(); ++i) {
    if (!same_injected(events[index + i], injected[i])) return false;
  }
  return true;
}

// The length of the UTF-8 sequence that starts with `lead`; 1 for a stray byte.
std::size_t utf8_length(unsigned char lead) {
  if (lead >= 0xF0) return 4;
  if (lead >= 0xE0) return 3;
  if (lead >= 0xC0) return 2;
  return 1;
}

char32_t utf8_decode(std::string_view text, std::size_t at, std::size_t length) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[at + i]); };
  switch (length) {
    case 4:
      return ((byte(0) & 0x07u) << 18) | ((byte(1) & 0x3Fu) << 12) | ((byte(2) & 0x3Fu) << 6) |
             (byte(3) & 0x3Fu);
    case 3:
      return ((byte(0) & 0x0Fu) << 12) | ((byte(1) & 0x3Fu) << 6) | (byte(2) & 0x3Fu);
    case 2:
      return ((byte(0) & 0x1Fu) << 6) | (byte(1) & 0x3Fu);
    default:
      return byte(0);
  }
}

std::optional<std::size_t> first_of(std::string_view text, std::span<const char32_t> characters) {
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t length =
        std::min(utf8_length(static_cast<unsigned char>(text[at])), text.size() - at);
    if (std::ranges::find(characters, utf8_decode(text, at, length)) != characters.end())
      return at;
    at += length;
  }
  return std::nullopt;
}

}  // namespace

double Context::time() const {
  std::shared_lock lock(state_->mutex);
  return state_->inputs.empty() ? state_->root_input.time : state_->inputs.back().time;
}

// Written only by the pass itself on its own thread, so the pass may read it unlocked.
const RawInput& Context::input() const {
  return state_->inputs.empty() ? state_->root_input : state_->inputs.back();
}

ViewportInfo Context::viewport() const {
  std::shared_lock lock(state_->mutex);
  return (state_->inputs.empty() ? state_->root_input : state_->inputs.back()).viewport();
}

InputState Context::input_state(ViewportId id) const {
  std::lock_guard lock(state_->mutex);
  return state_->viewport(id).input;
}

float Context::pixels_per_point() const {
  return with_current_input(*state_, [](const InputState& in) { return in.pixels_per_point; });
}

std::uint32_t Context::max_texture_side() const {
  return with_current_input(*state_, [](const InputState& in) { return in.max_texture_side; });
}

std::optional<Vec2> Context::pointer_pos() const {
  return with_current_input(*state_, [](const InputState& in) { return in.pointer.latest_pos; });
}

std::optional<Vec2> Context::press_origin_if_primary_pressed() const {
  return with_current_input(*state_, [](const InputState& in) -> std::optional<Vec2> {
    const bool pressed = std::ranges::any_of(in.pointer.events, [](const PointerEvent& e) {
      return e.pressed && e.button == PointerButton::Primary;
    });
    return pressed ? in.pointer.press_origin : std::nullopt;
  });
}

std::optional<Vec2> Context::press_origin_if_down() const {
  return with_current_input(*state_, [](const InputState& in) -> std::optional<Vec2> {
    const bool down = std::ranges::any_of(in.pointer.down, [](bool d) { return d; });
    return down ? in.pointer.press_origin : std::nullopt;
  });
}

bool Context::any_button_down() const {
  return with_current_input(*state_, [](const InputState& in) {
    return std::ranges::any_of(in.pointer.down, [](bool d) { return d; });
  });
}

bool Context::clicked(PointerButton button) const {
  return with_current_input(*state_, [button](const InputState& in) {
    return std::ranges::any_of(in.pointer.events, [button](const PointerEvent& e) {
      return !e.pressed && e.button == button && e.click.has_value();
    });
  });
}

bool Context::double_clicked(PointerButton button) const {
  return with_current_input(*state_, [button](const InputState& in) {
    // The first click of the button decides, as for `clicked`.
    for (const PointerEvent& e : in.pointer.events) {
      if (!e.pressed && e.button == button && e.click) return e.click->count == 2;
    }
    return false;
  });
}

bool Context::pointer_activity() const {
  return with_current_input(*state_, [](const InputState& in) {
    return std::ranges::any_of(in.raw_events, [](const Event& e) {
      return std::holds_alternative<PointerMovedEvent>(e) ||
             std::holds_alternative<PointerButtonEvent>(e);
    });
  });
}

HitIds Context::hit_ids() const {
  std::lock_guard lock(state_->mutex);
  return state_->current_viewport().hit;
}

std::optional<WidgetRect> Context::widget_rect(Id id) const {
  std::lock_guard lock(state_->mutex);
  const ViewportState& vp = state_->current_viewport();
  for (const auto* list : {&vp.widgets, &vp.last_widgets}) {
    for (auto it = list->rbegin(); it != list->rend(); ++it) {
      if (it->id == id) return *it;
    }
  }
  return std::nullopt;
}

Modifiers Context::press_modifiers_at(Vec2 point) const {
  return with_current_input(*state_, [point](const InputState& in) {
    for (const Event& e : in.events) {
      const auto* b = std::get_if<PointerButtonEvent>(&e);
      if (b != nullptr && b->pressed && b->button == PointerButton::Primary && b->pos == point)
        return b->modifiers;
    }
    return in.modifiers;
  });
}

std::array<std::uint8_t, 4> Context::edit_modifiers(bool ctrl_is_primary) const {
  const Modifiers m = modifiers();
  const auto b = [](bool v) { return static_cast<std::uint8_t>(v ? 1 : 0); };
  if (ctrl_is_primary) return {b(m.ctrl || m.command), 0, b(m.alt), b(m.shift)};
  return {b(m.mac_cmd || m.command), b(m.ctrl), b(m.alt), b(m.shift)};
}

bool Context::key_pressed(Key key) const {
  return with_current_input(*state_, [key](const InputState& in) { return presses_of(in, key) > 0; });
}

bool Context::key_down(Key key) const {
  return with_current_input(*state_,
                            [key](const InputState& in) { return in.keys_down.contains(key); });
}

Modifiers Context::modifiers() const {
  return with_current_input(*state_, [](const InputState& in) { return in.modifiers; });
}

std::uint8_t Context::take_tab(ViewportId id) {
  std::lock_guard lock(state_->mutex);
  auto& events = state_->viewport(id).input.events;
  const auto first = std::ranges::find_if(events, qualifying_tab);
  if (first == events.end()) return 2;
  const std::uint8_t direction = std::get<KeyEvent>(*first).modifiers.shift ? 0 : 1;
  std::erase_if(events, qualifying_tab);
  return direction;
}

bool Context::cut_text_at(ViewportId id, std::span<const char32_t> characters) {
  std::lock_guard lock(state_->mutex);
  auto& events = state_->viewport(id).input.events;
  for (auto it = events.begin(); it != events.end(); ++it) {
    auto* text = std::get_if<TextEvent>(&*it);
    if (text == nullptr) continue;
    const auto at = first_of(text->text, characters);
    if (!at) continue;
    text->text.resize(*at);
    if (text->text.empty()) events.erase(it);
    return true;
  }
  return false;
}

bool Context::vertical_key_pressed() const {
  return with_current_input(*state_, [](const InputState& in) {
    for (Key k : {Key::ArrowUp, Key::ArrowDown, Key::PageUp, Key::PageDown}) {
      if (presses_of(in, k) > 0) return true;
    }
    return false;
  });
}

bool Context::horizontal_arrow_pressed() const {
  return with_current_input(*state_, [](const InputState& in) {
    if (in.modifiers.any()) return false;
    return presses_of(in, Key::ArrowLeft) > 0 || presses_of(in, Key::ArrowRight) > 0;
  });
}

bool Context::enter_pressed() const {
  return key_pressed(Key::Enter);
}

bool Context::injected_events_present(std::span<const Event> injected, std::size_t index) const {
  return with_current_input(*state_, [&](const InputState& in) {
    return run_present(in.events, injected, index);
  });
}

bool Context::drain_injected_events(ViewportId id, std::span<const Event> injected,
                                    std::size_t index) {
  std::lock_guard lock(state_->mutex);
  auto& events = state_->viewport(id).input.events;
  if (!run_present(events, injected, index)) return false;
  const auto from = events.begin() + static_cast<std::ptrdiff_t>(index);
  events.erase(from, from + static_cast<std::ptrdiff_t>(injected.size()));
  return true;
}

void Context::replace_keys_down(ViewportId id, std::set<Key> keys) {
  std::lock_guard lock(state_->mutex);
  state_->viewport(id).input.keys_down = std::move(keys);
}

void Context::reset_pointer(ViewportId id) {
  std::lock_guard lock(state_->mutex);
  InputState& in = state_->viewport(id).input;
  in.pointer = default_pointer_state();
  in.options = InputOptions{};
}

void Context::replace_input_state(ViewportId id, InputState state) {
  InputState old;
  {
    std::lock_guard lock(state_->mutex);
    old = std::exchange(state_->viewport(id).input, std::move(state));
  }
}

void Context::retain_events(ViewportId id, const std::function<bool(Event&)>& remove) {
  // The test is the caller's code: it runs on a copy of the list, outside the lock.
  std::vector<Event> events;
  {
    std::lock_guard lock(state_->mutex);
    events = state_->viewport(id).input.events;
  }
  std::erase_if(events, [&remove](Event& e) { return remove(e); });
  std::lock_guard lock(state_->mutex);
  state_->viewport(id).input.events = std::move(events);
}

}  // namespace tessaphon::gui

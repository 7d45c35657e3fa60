#include "tessaphon/desktop_ui/synthetic_input.hpp"

#include <algorithm>
#include <type_traits>
#include <utility>

#include <fmt/core.h>

namespace tessaphon::desktop_ui {

namespace {

bool is_real_pointer(const gui::Event& e) {
  return std::holds_alternative<gui::PointerMovedEvent>(e) ||
         std::holds_alternative<gui::PointerButtonEvent>(e) ||
         std::holds_alternative<gui::PointerGoneEvent>(e);
}

bool is_keyboard(const gui::Event& e) {
  return std::holds_alternative<gui::KeyEvent>(e) || std::holds_alternative<gui::TextEvent>(e) ||
         std::holds_alternative<gui::CopyEvent>(e) || std::holds_alternative<gui::CutEvent>(e) ||
         std::holds_alternative<gui::PasteEvent>(e);
}

bool is_wheel_or_zoom(const gui::Event& e) {
  return std::holds_alternative<gui::MouseWheelEvent>(e) ||
         std::holds_alternative<gui::ZoomEvent>(e);
}

bool any_of(const std::vector<gui::Event>& events, bool (*test)(const gui::Event&)) {
  return std::ranges::any_of(events, test);
}

bool key_press(const gui::Event& e) {
  const auto* k = std::get_if<gui::KeyEvent>(&e);
  return k != nullptr && k->pressed;
}

bool key_release(const gui::Event& e) {
  const auto* k = std::get_if<gui::KeyEvent>(&e);
  return k != nullptr && !k->pressed;
}

// Removes a stale copy of the last injection from the raw input: at its index, else the run
// nearest the end.
void remove_stale_injection(std::vector<gui::Event>& events, std::vector<gui::Event> injected,
                            std::size_t at) {
  if (injected.empty() || events.size() < injected.size()) return;
  const auto matches = [&](std::size_t start) {
    return std::equal(injected.begin(), injected.end(),
                      events.begin() + static_cast<std::ptrdiff_t>(start));
  };
  std::optional<std::size_t> found;
  if (at <= events.size() - injected.size() && matches(at)) {
    found = at;
  } else {
    for (std::size_t start = events.size() - injected.size() + 1; start-- > 0;) {
      if (matches(start)) {
        found = start;
        break;
      }
    }
  }
  if (!found) return;
  const auto from = events.begin() + static_cast<std::ptrdiff_t>(*found);
  events.erase(from, from + static_cast<std::ptrdiff_t>(injected.size()));
}

// The held keys as the real keyboard leaves them: the window's set, then this pass's real key
// events and focus losses.
std::set<gui::Key> real_held_keys(std::set<gui::Key> keys, const std::vector<gui::Event>& real) {
  for (const gui::Event& e : real) {
    if (const auto* k = std::get_if<gui::KeyEvent>(&e)) {
      if (k->pressed) {
        keys.insert(k->key);
      } else {
        keys.erase(k->key);
      }
    } else if (const auto* f = std::get_if<gui::WindowFocusedEvent>(&e)) {
      if (!f->focused) keys.clear();
    }
  }
  return keys;
}

}  // namespace

std::expected<void, std::string> queue_synthetic_events(SyntheticInput& input,
                                                        std::vector<gui::Event> events) {
  if (input.pending.size() + events.size() > kMaxPendingSyntheticEvents) {
    return std::unexpected(fmt::format("synthetic input queue full: at most {} events may wait",
                                       kMaxPendingSyntheticEvents));
  }
  for (auto& e : events) input.pending.push_back(std::move(e));
  return {};
}

bool synthetic_input_busy(const SyntheticInput& input) {
  return !input.pending.empty() || input.batch.has_value();
}

void abandon_synthetic_input(SyntheticInput& input) {
  input.pending.clear();
  if (input.batch && input.batch_injected) {
    const bool keyboard = any_of(*input.batch, is_keyboard);
    const bool wheel_zoom = any_of(*input.batch, is_wheel_or_zoom);
    if (keyboard && !wheel_zoom) input.keyboard_batch_abandoned = true;
    if (wheel_zoom && input.snapshot) input.wheel_zoom_batch_abandoned = true;
  }
  input.batch.reset();
  input.batch_injected = false;
  if (input.button_held) {
    // A scripted press whose release never came: the next pass starts with the pointer reset.
    input.button_held = false;
    input.pointer_reset_pending = true;
  }
}

void inject_synthetic_input(SyntheticInput& input, gui::Context& ctx, gui::RawInput& raw) {
  remove_stale_injection(raw.events, std::exchange(input.injected, {}), input.injected_at);
  input.held_keys.reset();
  input.keyboard_batch_abandoned = false;
  input.wheel_zoom_batch_abandoned = false;
  input.snapshot.reset();
  if (input.pointer_reset_pending) {
    input.pointer_reset_pending = false;
    ctx.reset_pointer(raw.viewport_id);
  }
  if (!synthetic_input_busy(input)) {
    if (input.pointer_quiet_passes == 0) return;
  } else {
    input.pointer_quiet_passes = kPointerQuietPasses;
  }
  --input.pointer_quiet_passes;
  std::erase_if(raw.events, is_real_pointer);

  if (!input.batch) {
    if (input.pending.empty()) return;
    std::vector<gui::Event> batch{std::move(input.pending.front())};
    input.pending.pop_front();
    // A key press and its release travel together: the key reaches one pass as a stroke.
    if (key_press(batch.front()) && !input.pending.empty() && key_release(input.pending.front())) {
      batch.push_back(std::move(input.pending.front()));
      input.pending.pop_front();
    }
    input.batch = std::move(batch);
    input.batch_injected = false;
  }
  const std::vector<gui::Event>& batch = *input.batch;
  if (any_of(batch, [](const gui::Event& e) { return std::holds_alternative<gui::KeyEvent>(e); })) {
    input.held_keys = real_held_keys(ctx.input_state(raw.viewport_id).keys_down, raw.events);
  }
  if (any_of(batch, is_wheel_or_zoom)) {
    input.snapshot = InputSnapshot{ctx.input_state(raw.viewport_id), raw};
  }
  std::vector<gui::Event> injected;
  for (const gui::Event& e : batch) {
    if (const auto* m = std::get_if<gui::PointerMovedEvent>(&e)) {
      injected.push_back(gui::PointerMovedEvent{m->pos});
    } else if (const auto* b = std::get_if<gui::PointerButtonEvent>(&e)) {
      injected.push_back(gui::PointerMovedEvent{b->pos});
    }
  }
  for (const gui::Event& e : batch) {
    if (const auto* b = std::get_if<gui::PointerButtonEvent>(&e); b != nullptr && b->pressed)
      input.button_held = true;
    injected.push_back(e);
  }
  input.injected_at = raw.events.size();
  raw.events.insert(raw.events.end(), injected.begin(), injected.end());
  input.injected = std::move(injected);
  input.batch_injected = true;
  // Passes keep coming until the batch is confirmed.
  ctx.request_repaint();
}

bool synthetic_input_pass_begins(SyntheticInput& input, gui::Context& ctx) {
  const gui::ViewportId window = ctx.viewport_id();
  if (input.held_keys) ctx.replace_keys_down(window, *std::exchange(input.held_keys, std::nullopt));
  if (input.pointer_reset_pending) {
    ctx.request_repaint();
    return false;
  }
  const bool delivered =
      !input.injected.empty() && ctx.injected_events_present(input.injected, input.injected_at);
  if (input.keyboard_batch_abandoned) {
    input.keyboard_batch_abandoned = false;
    if (delivered) ctx.drain_injected_events(window, input.injected, input.injected_at);
    input.injected.clear();
    ctx.request_repaint();
    return false;
  }
  if (input.wheel_zoom_batch_abandoned) {
    input.wheel_zoom_batch_abandoned = false;
    if (delivered && input.snapshot) {
      InputSnapshot snapshot = std::move(*input.snapshot);
      input.snapshot.reset();
      ctx.replace_input_state(window, gui::next_input_state(std::move(snapshot.state),
                                                            snapshot.raw, ctx.pixels_per_point()));
    }
    input.snapshot.reset();
    input.injected.clear();
    ctx.request_repaint();
    return false;
  }
  return delivered;
}

std::size_t synthetic_input_pass_ends(SyntheticInput& input, gui::Context& ctx, bool delivered) {
  if (!delivered || !input.batch) return 0;
  const std::size_t count = input.batch->size();
  for (const gui::Event& e : *input.batch) {
    if (const auto* b = std::get_if<gui::PointerButtonEvent>(&e); b != nullptr && !b->pressed)
      input.button_held = false;
  }
  input.batch.reset();
  input.batch_injected = false;
  input.injected.clear();
  ctx.request_repaint();
  return count;
}

}  // namespace tessaphon::desktop_ui

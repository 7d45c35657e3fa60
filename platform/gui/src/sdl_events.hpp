#pragma once
// The windowing layer's event queue, read into the toolkit's raw input.
#include <cstdint>
#include <functional>
#include <string>

#include "tessaphon/gui/input.hpp"

union SDL_Event;

namespace tessaphon::gui {

// What arrived since the last frame, beyond the events themselves.
struct Collected {
  bool input = false;  // any event but a wake-up: the window changed or the user did something
  bool close_requested = false;
};

// What a translation needs beyond the event itself.
struct TranslationContext {
  // Positions become points by dividing by `zoom`.
  float zoom = 1.0f;
  // The modifier keys held when the event is read, for events that do not carry their own.
  Modifiers held;
  // The clipboard's text, read when a paste shortcut arrives.
  std::string (*clipboard_text)() = nullptr;
};

// Adds what one windowing-layer event means to `input` and `got`. Events of no interest add
// nothing. A dropped file's path is copied; freeing SDL's copy stays with the caller.
void translate_event(const SDL_Event& e, const TranslationContext& context, RawInput& input,
                     Collected& got);

class SdlEvents {
 public:
  // Events for other windows than `window_id` are dropped.
  explicit SdlEvents(std::uint32_t window_id);

  // A function that wakes `collect` from any thread while the queue exists.
  std::function<void()> poster() const;

  // Waits up to `wait_ms` for the first event (0: does not wait), then takes everything queued.
  // Positions become points by dividing by `zoom`.
  Collected collect(RawInput& input, int wait_ms, float zoom);

  // The modifier keys held now.
  static Modifiers current_modifiers();

 private:
  std::uint32_t window_id_;
  std::uint32_t wake_type_;
};

}  // namespace tessaphon::gui

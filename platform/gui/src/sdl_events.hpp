#pragma once
// The windowing layer's event queue, read into the toolkit's raw input.
#include <cstdint>
#include <functional>

#include "tessaphon/gui/input.hpp"

namespace tessaphon::gui {

// What arrived since the last frame, beyond the events themselves.
struct Collected {
  bool input = false;  // any event but a wake-up: the window changed or the user did something
  bool close_requested = false;
};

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

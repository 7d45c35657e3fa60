#pragma once
// A handle that other threads keep to wake the UI's event loop.
#include <memory>

namespace tessaphon::gui {

struct WakeLine;

// Asks the event loop for another pass from any thread. Copies share one line; a handle may
// outlive the loop and its context: a wake before the loop sleeps is kept for its next look,
// and one after the loop ended does nothing. A default handle wakes nothing.
class Waker {
 public:
  Waker() = default;
  explicit Waker(std::shared_ptr<WakeLine> line) : line_(std::move(line)) {}

  void wake() const;

 private:
  std::shared_ptr<WakeLine> line_;
};

}  // namespace tessaphon::gui

#pragma once
// The UI context of one event loop: what the application reads and asks for each frame.
#include <chrono>
#include <cstdint>
#include <memory>

#include "tessaphon/gui/input.hpp"
#include "tessaphon/gui/viewport_command.hpp"
#include "tessaphon/gui/waker.hpp"

namespace tessaphon::gui {

// Made by the event loop before the application exists and dropped after it. Every member may be
// called from any thread except `input`, which belongs to the main thread's frame.
class Context {
 public:
  Context();
  Context(const Context&) = delete;
  Context& operator=(const Context&) = delete;
  ~Context();

  // Frames begun before the current one: 0 during the first frame, its raw-input hook included.
  std::uint64_t frame_nr() const;
  // Seconds since the event loop started, as of the current frame's input.
  double time() const;
  // The current frame's input, after the application's raw-input hook.
  const RawInput& input() const;
  // The window as of the start of the current frame.
  ViewportInfo viewport() const;

  // The operating system shortcuts and labels follow; the build's own system unless set.
  OperatingSystem os() const;
  void set_os(OperatingSystem os);

  // Logical desktop pixels per point, 1 unless the application zooms the UI. A change applies
  // from the next frame on.
  float zoom_factor() const;
  void set_zoom_factor(float zoom);

  // Queued, then carried out in order after the current frame.
  void send_viewport_cmd(ViewportCommand command);
  // Asks for another frame although no input arrives; wakes a waiting event loop. Frames asked
  // for this way follow each other no faster than the display refreshes.
  void request_repaint();
  // Asks for a frame once `delay` has passed (a negative delay counts as none); of several
  // requests the earliest counts. A frame that runs earlier for another reason leaves it due.
  void request_repaint_after(std::chrono::nanoseconds delay);
  // The handle through which other threads wake the loop; it may outlive the context.
  Waker waker() const;

 private:
  friend struct ContextAccess;
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace tessaphon::gui

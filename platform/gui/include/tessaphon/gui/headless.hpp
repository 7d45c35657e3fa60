#pragma once
// Passes without a display, a window or GL: the caller sets the time and the events, and every
// immediate viewport is a window of its own, as under a native backend.
#include <map>
#include <vector>

#include "tessaphon/gui/context.hpp"

namespace tessaphon::gui {

class HeadlessBackend {
 public:
  // Installs itself as the context's immediate-viewport runner for its lifetime.
  explicit HeadlessBackend(Context& ctx, Vec2 main_size = Vec2{1024.0f, 768.0f});
  HeadlessBackend(const HeadlessBackend&) = delete;
  HeadlessBackend& operator=(const HeadlessBackend&) = delete;
  ~HeadlessBackend();

  // Seconds since the start, as the next frame's input says.
  void set_time(double seconds) { time_ = seconds; }
  // Queued for the window's next pass.
  void push_event(ViewportId window, Event event);
  // One frame: the main window's pass, with the nested passes of the windows it shows.
  FullOutput frame(const UiCallback& ui);
  // The windows besides the main one that the last frame kept open.
  std::vector<ViewportId> open_windows() const;

 private:
  RawInput input_for(ViewportId window, std::optional<Vec2> size);
  Context& ctx_;
  Vec2 main_size_;
  double time_ = 0.0;
  std::map<ViewportId, std::vector<Event>> queued_;
  std::vector<ViewportId> open_;
};

}  // namespace tessaphon::gui

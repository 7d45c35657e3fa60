#pragma once
// What the context's repaint requests and the wakers leave for the event loop.
#include <chrono>
#include <functional>
#include <mutex>
#include <optional>

#include "tessaphon/gui/waker.hpp"

namespace tessaphon::gui {

struct WakeRequests {
  bool now = false;
  // The earliest repaint asked for at a later time.
  std::optional<std::chrono::steady_clock::time_point> at;
};

struct WakeLine {
  std::mutex mutex;
  WakeRequests requests;
  // Puts a wake-up into the loop's event queue; set while the loop runs.
  std::function<void()> post;
  // A wake-up sits in the event queue and has not been taken yet: one is enough however many
  // threads wake, so a busy sender cannot fill the queue.
  bool posted = false;
};

// Marks a repaint as asked for now (or, with `at`, for that time) and wakes the loop.
void wake_line_request(WakeLine& line, std::optional<std::chrono::steady_clock::time_point> at);

// The loop takes what was asked since it last looked. Called after the loop has emptied its
// event queue, so a wake-up that arrives later posts a fresh event.
WakeRequests wake_line_take(WakeLine& line);

// The loop starts (with the function that posts to its queue) or ends (with an empty one).
void wake_line_attach(WakeLine& line, std::function<void()> post);

}  // namespace tessaphon::gui

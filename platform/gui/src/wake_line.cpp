#include "wake_line.hpp"

#include <algorithm>
#include <utility>

namespace tessaphon::gui {

void wake_line_request(WakeLine& line, std::optional<std::chrono::steady_clock::time_point> at) {
  std::lock_guard lock(line.mutex);
  if (at) {
    line.requests.at = line.requests.at ? std::min(*line.requests.at, *at) : *at;
  } else {
    line.requests.now = true;
  }
  if (line.post && !line.posted) {
    line.posted = true;
    line.post();
  }
}

WakeRequests wake_line_take(WakeLine& line) {
  std::lock_guard lock(line.mutex);
  line.posted = false;
  return std::exchange(line.requests, {});
}

void wake_line_attach(WakeLine& line, std::function<void()> post) {
  std::lock_guard lock(line.mutex);
  line.post = std::move(post);
  line.posted = false;
}

void Waker::wake() const {
  if (line_) wake_line_request(*line_, std::nullopt);
}

}  // namespace tessaphon::gui

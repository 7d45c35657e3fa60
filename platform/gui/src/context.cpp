#include "tessaphon/gui/context.hpp"

#include <algorithm>
#include <cmath>

#include "context_state.hpp"

namespace tessaphon::gui {

Context::Context() : state_(std::make_unique<State>()) {}
Context::~Context() = default;

std::uint64_t Context::frame_nr() const {
  std::lock_guard lock(state_->mutex);
  return state_->frame_nr;
}

double Context::time() const {
  std::lock_guard lock(state_->mutex);
  return state_->input.time;
}

// Written only by the loop between frames on the main thread, so the frame may read it unlocked.
const RawInput& Context::input() const {
  return state_->input;
}

ViewportInfo Context::viewport() const {
  std::lock_guard lock(state_->mutex);
  return state_->input.viewport;
}

OperatingSystem Context::os() const {
  std::lock_guard lock(state_->mutex);
  return state_->os;
}

void Context::set_os(OperatingSystem os) {
  std::lock_guard lock(state_->mutex);
  state_->os = os;
}

float Context::zoom_factor() const {
  std::lock_guard lock(state_->mutex);
  return state_->zoom_factor;
}

void Context::set_zoom_factor(float zoom) {
  // A zoom that is not a positive finite number would turn every size into nonsense.
  if (!std::isfinite(zoom) || zoom <= 0.0f) return;
  std::lock_guard lock(state_->mutex);
  state_->zoom_factor = zoom;
}

void Context::send_viewport_cmd(ViewportCommand command) {
  {
    std::lock_guard lock(state_->mutex);
    state_->commands.push_back(std::move(command));
  }
  // A command sent from another thread is carried out after the pass it wakes.
  wake_line_request(*state_->wake_line, std::nullopt);
}

void Context::request_repaint() {
  wake_line_request(*state_->wake_line, std::nullopt);
}

void Context::request_repaint_after(std::chrono::nanoseconds delay) {
  using namespace std::chrono_literals;
  // A day bounds the sum, so that an absurd delay cannot overflow the clock.
  delay = std::clamp<std::chrono::nanoseconds>(delay, 0ns, 24h);
  wake_line_request(*state_->wake_line, std::chrono::steady_clock::now() + delay);
}

Waker Context::waker() const {
  return Waker(state_->wake_line);
}

}  // namespace tessaphon::gui

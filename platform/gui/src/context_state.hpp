#pragma once
// The event loop's side of the context: feeding a frame in and taking its requests out.
#include <functional>
#include <mutex>
#include <utility>
#include <vector>

#include "tessaphon/gui/context.hpp"

namespace tessaphon::gui {

struct Context::State {
  mutable std::mutex mutex;
  std::uint64_t frame_nr = 0;
  RawInput input;
  float zoom_factor = 1.0f;
  std::vector<ViewportCommand> commands;
  bool repaint_requested = false;
  // Wakes the loop when it waits for events; set while the loop runs.
  std::function<void()> wake;
};

struct ContextAccess {
  static Context::State& state(Context& ctx) { return *ctx.state_; }

  static void set_wake(Context& ctx, std::function<void()> wake) {
    std::lock_guard lock(ctx.state_->mutex);
    ctx.state_->wake = std::move(wake);
  }

  // Frame `frame_nr` starts: the raw-input hook already sees its number.
  static void begin_frame(Context& ctx, std::uint64_t frame_nr) {
    std::lock_guard lock(ctx.state_->mutex);
    ctx.state_->frame_nr = frame_nr;
  }

  // The frame's input as the raw-input hook left it.
  static void set_input(Context& ctx, RawInput input) {
    std::lock_guard lock(ctx.state_->mutex);
    ctx.state_->input = std::move(input);
  }

  static std::vector<ViewportCommand> take_commands(Context& ctx) {
    std::lock_guard lock(ctx.state_->mutex);
    return std::exchange(ctx.state_->commands, {});
  }

  static bool take_repaint_request(Context& ctx) {
    std::lock_guard lock(ctx.state_->mutex);
    return std::exchange(ctx.state_->repaint_requested, false);
  }
};

}  // namespace tessaphon::gui

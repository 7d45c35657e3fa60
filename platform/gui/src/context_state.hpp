#pragma once
// The event loop's side of the context: feeding a frame in and taking its requests out.
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "tessaphon/gui/context.hpp"
#include "wake_line.hpp"

namespace tessaphon::gui {

struct Context::State {
  mutable std::mutex mutex;
  std::uint64_t frame_nr = 0;
  RawInput input;
  float zoom_factor = 1.0f;
  OperatingSystem os = build_operating_system();
  std::vector<ViewportCommand> commands;
  // Shared with the wakers, which may outlive the context.
  std::shared_ptr<WakeLine> wake_line = std::make_shared<WakeLine>();
};

struct ContextAccess {
  static Context::State& state(Context& ctx) { return *ctx.state_; }

  static WakeLine& wake_line(Context& ctx) { return *ctx.state_->wake_line; }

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
};

}  // namespace tessaphon::gui

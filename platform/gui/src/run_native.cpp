#include "tessaphon/gui/run.hpp"

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdint>
#include <variant>

#include "context_state.hpp"
#include "sdl_events.hpp"
#include "tessaphon/base/numeric.hpp"
#include "tessaphon/platform_render/renderer.hpp"
#include "tessaphon/platform_window/video.hpp"
#include "tessaphon/platform_window/window.hpp"

namespace tessaphon::gui {

namespace {

using Clock = std::chrono::steady_clock;
namespace pw = platform_window;

// Sizes beyond this are no window any desktop shows; the bound keeps the integer maths sane.
constexpr std::int64_t max_window_pixels = 1 << 20;

std::unexpected<RunError> fail(RunErrorKind kind, std::string message) {
  return std::unexpected(RunError{kind, std::move(message)});
}

int to_pixels(float points, float zoom) {
  const std::int64_t px = base::round_to_i64(static_cast<double>(points) * zoom);
  return static_cast<int>(std::clamp<std::int64_t>(px, 1, max_window_pixels));
}

pw::Size to_pixels(Vec2 points, float zoom) {
  return {to_pixels(points.x, zoom), to_pixels(points.y, zoom)};
}

ViewportInfo viewport_info(const pw::WindowState& s, float zoom) {
  const auto pt = [zoom](int px) { return static_cast<float>(px) / zoom; };
  ViewportInfo info;
  info.inner_rect =
      Rect{{pt(s.x), pt(s.y)}, {pt(s.x + s.inner_size.width), pt(s.y + s.inner_size.height)}};
  if (s.monitor_size)
    info.monitor_size = Vec2{pt(s.monitor_size->width), pt(s.monitor_size->height)};
  if (s.inner_size.width > 0) {
    info.native_pixels_per_point =
        static_cast<float>(s.drawable_size.width) / static_cast<float>(s.inner_size.width);
  }
  info.maximized = s.maximized;
  info.minimized = s.minimized;
  info.focused = s.focused;
  return info;
}

// How long the loop may sleep waiting for input before the next periodic save is due.
int wait_budget_ms(Clock::time_point now, Clock::time_point next_save) {
  const auto ms = std::chrono::ceil<std::chrono::milliseconds>(next_save - now).count();
  return static_cast<int>(std::clamp<std::int64_t>(ms, 1, INT_MAX));
}

// The application's save interval, kept to a second at least (a shorter one would keep the loop
// awake) and a day at most (so that "never" cannot overflow the clock).
Clock::duration save_interval(const App& app) {
  using namespace std::chrono_literals;
  return std::clamp<std::chrono::milliseconds>(app.auto_save_interval(), 1s, 24h);
}

struct FrameRequests {
  bool close = false;
  bool cancel_close = false;
};

FrameRequests apply(std::vector<ViewportCommand> commands, pw::Window& window, float zoom) {
  FrameRequests requests;
  for (auto& command : commands) {
    std::visit(
        [&](auto& c) {
          using C = std::decay_t<decltype(c)>;
          if constexpr (std::is_same_v<C, viewport_command::Close>) {
            requests.close = true;
          } else if constexpr (std::is_same_v<C, viewport_command::CancelClose>) {
            requests.cancel_close = true;
          } else if constexpr (std::is_same_v<C, viewport_command::Title>) {
            window.set_title(c.text);
          } else if constexpr (std::is_same_v<C, viewport_command::InnerSize>) {
            window.set_inner_size(to_pixels(c.size, zoom));
          } else if constexpr (std::is_same_v<C, viewport_command::Maximized>) {
            window.set_maximized(c.maximized);
          }
        },
        command);
  }
  return requests;
}

void append_quoted(std::string& out, std::string_view text) {
  out += '"';
  for (char c : text) {
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      default:
        out += c;
    }
  }
  out += '"';
}

}  // namespace

std::string_view run_error_kind_name(RunErrorKind kind) {
  switch (kind) {
    case RunErrorKind::Window:
      return "Window";
    case RunErrorKind::Renderer:
      return "Renderer";
    case RunErrorKind::AppCreation:
      return "AppCreation";
  }
  return "Window";
}

std::string RunError::debug_description() const {
  std::string out(run_error_kind_name(kind));
  out += '(';
  append_quoted(out, message);
  out += ')';
  return out;
}

std::expected<void, RunError> run_native(std::string_view app_name, NativeOptions options,
                                         AppCreator creator) {
  auto video = pw::Video::init({.force_x11 = options.force_x11, .app_id = options.app_id});
  if (!video) return fail(RunErrorKind::Window, std::move(video.error()));

  pw::WindowConfig config;
  config.title = options.title.empty() ? std::string(app_name) : options.title;
  config.inner_size = to_pixels(options.inner_size.value_or(default_inner_size), 1.0f);
  if (options.min_inner_size) config.min_inner_size = to_pixels(*options.min_inner_size, 1.0f);
  config.maximized = options.maximized;
  config.resizable = options.resizable;
  config.vsync = options.vsync;
  config.drag_and_drop = options.drag_and_drop;
  if (options.icon) {
    config.icon = pw::IconPixels{options.icon->pixels, static_cast<int>(options.icon->width),
                                 static_cast<int>(options.icon->height)};
  }
  auto window = pw::Window::create(config);
  if (!window) return fail(RunErrorKind::Window, std::move(window.error()));
  auto renderer = platform_render::Renderer::create();
  if (!renderer) return fail(RunErrorKind::Renderer, std::move(renderer.error()));

  SdlEvents events(window->id());
  Context ctx;
  ContextAccess::set_wake(ctx, events.waker());
  CreationContext creation{ctx};
  auto created = creator(creation);
  if (!created) return fail(RunErrorKind::AppCreation, std::move(created.error()));
  std::unique_ptr<App> app = std::move(*created);
  if (!app) return fail(RunErrorKind::AppCreation, "the application creator gave no application");

  const auto start = Clock::now();
  auto next_save = start + save_interval(*app);
  std::uint64_t frame_nr = 0;
  bool repaint = true;  // the first frame runs without waiting for input
  for (;;) {
    const float zoom = ctx.zoom_factor();
    RawInput input;
    const Collected got =
        events.collect(input, repaint ? 0 : wait_budget_ms(Clock::now(), next_save), zoom);
    const auto now = Clock::now();
    if (now >= next_save) {
      app->save();
      next_save = now + save_interval(*app);
    }
    repaint = repaint || got.anything || ContextAccess::take_repaint_request(ctx);
    if (!repaint) continue;

    const pw::WindowState state = window->state();
    input.viewport = viewport_info(state, zoom);
    input.viewport.close_requested = got.close_requested;
    input.time = std::chrono::duration<double>(now - start).count();
    input.modifiers = SdlEvents::current_modifiers();
    ContextAccess::begin_frame(ctx, frame_nr);
    app->raw_input_hook(ctx, input);
    ContextAccess::set_input(ctx, std::move(input));
    app->logic(ctx);
    app->ui(ctx);
    ++frame_nr;

    const FrameRequests requests =
        apply(ContextAccess::take_commands(ctx), *window, ctx.zoom_factor());
    if (requests.close || (ctx.input().viewport.close_requested && !requests.cancel_close)) break;
    repaint = ContextAccess::take_repaint_request(ctx);

    const Rgba clear = app->clear_color();
    renderer->begin_frame(state.drawable_size.width, state.drawable_size.height,
                          {clear.r, clear.g, clear.b, clear.a});
    window->swap();
  }

  app->save();
  app->on_exit();
  // The application may hold GL resources and threads that use the context: both go first.
  app.reset();
  ContextAccess::set_wake(ctx, nullptr);
  return {};
}

}  // namespace tessaphon::gui

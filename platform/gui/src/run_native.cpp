#include "tessaphon/gui/run.hpp"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <variant>

#include "context_state.hpp"
#include "frame_schedule.hpp"
#include "platform_output_sdl.hpp"
#include "render_frame.hpp"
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

// Passes that were asked for follow each other at the monitor's refresh rate, 60 Hz when the
// monitor does not say.
FrameSchedule::Duration frame_interval(const pw::WindowState& state) {
  constexpr int kDefaultRefreshHz = 60;
  const int hz = std::clamp(state.refresh_hz.value_or(kDefaultRefreshHz), 1, 1000);
  return std::chrono::duration_cast<FrameSchedule::Duration>(std::chrono::seconds(1)) / hz;
}

// Hands what the context and the wakers asked for since the last look to the schedule.
void take_requests(Context& ctx, FrameSchedule& schedule) {
  const WakeRequests asked = wake_line_take(ContextAccess::wake_line(ctx));
  if (asked.now) schedule.repaint_now();
  if (asked.at) schedule.repaint_at(*asked.at);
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
  std::vector<viewport_command::Screenshot> screenshots;
};

// The frame as drawn, with its alpha made opaque (the frame is cleared opaque, so its colours are
// already straight).
std::shared_ptr<const RgbaImage> captured_frame(platform_render::Renderer& renderer, int width,
                                                int height) {
  auto image = std::make_shared<RgbaImage>();
  image->width = static_cast<std::uint32_t>(std::max(width, 0));
  image->height = static_cast<std::uint32_t>(std::max(height, 0));
  image->pixels = renderer.read_pixels(width, height);
  for (std::size_t i = 3; i < image->pixels.size(); i += 4) image->pixels[i] = 255;
  return image;
}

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
          } else if constexpr (std::is_same_v<C, viewport_command::Screenshot>) {
            if (c.deliver && *c.deliver) requests.screenshots.push_back(std::move(c));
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
  SdlPlatformOutput platform_output;
  MeshFrame meshes;
  Context ctx;
  wake_line_attach(ContextAccess::wake_line(ctx), events.poster());
  CreationContext creation{ctx};
  auto created = creator(creation);
  const auto detach = [&ctx] { wake_line_attach(ContextAccess::wake_line(ctx), nullptr); };
  if (!created) {
    detach();
    return fail(RunErrorKind::AppCreation, std::move(created.error()));
  }
  std::unique_ptr<App> app = std::move(*created);
  if (!app) {
    detach();
    return fail(RunErrorKind::AppCreation, "the application creator gave no application");
  }

  const auto start = Clock::now();
  FrameSchedule schedule(start, save_interval(*app), frame_interval(window->state()));
  for (;;) {
    // The loop sleeps until input arrives, a wake-up is posted, or the next pass or save is
    // due; never longer than the schedule's bound. A pass that asks for nothing is the last
    // until one of those happens.
    take_requests(ctx, schedule);
    const float zoom = ctx.zoom_factor();
    RawInput input;
    const Collected got =
        events.collect(input, wait_milliseconds(schedule.wait(Clock::now())), zoom);
    if (got.input || got.close_requested) schedule.input();
    take_requests(ctx, schedule);
    const auto now = Clock::now();
    if (schedule.save_due(now)) {
      app->save();
      schedule.saved(now, save_interval(*app));
    }
    if (!schedule.pass_due(now)) continue;
    schedule.pass_begins(now);

    const pw::WindowState state = window->state();
    schedule.set_frame_interval(frame_interval(state));
    input.viewport_id = kRootViewport;
    input.viewport() = viewport_info(state, zoom);
    input.viewport().close_requested = got.close_requested;
    input.time = std::chrono::duration<double>(now - start).count();
    input.modifiers = SdlEvents::current_modifiers();
    input.max_texture_side = renderer->max_texture_side();
    app->raw_input_hook(ctx, input);
    FullOutput output = ctx.run(std::move(input), [&app](Context& c) {
      app->logic(c);
      app->ui(c);
    });

    auto& root = output.viewports[kRootViewport];
    const FrameRequests requests =
        apply(std::move(root.commands), *window, ctx.zoom_factor());
    if (requests.close || (ctx.input().viewport().close_requested && !requests.cancel_close))
      break;
    platform_output.apply(output.platform_output, output.ime, root.pixels_per_point);

    const Rgba clear = app->clear_color();
    const int width = state.drawable_size.width;
    const int height = state.drawable_size.height;
    upload_textures(*renderer, output.textures_delta);
    renderer->begin_frame(width, height, {clear.r, clear.g, clear.b, clear.a});
    tessellate_layers(root.layers, root.pixels_per_point, meshes);
    paint_meshes(*renderer, width, height, root.pixels_per_point, meshes.meshes());
    free_textures(*renderer, output.textures_delta);
    if (!requests.screenshots.empty()) {
      const auto image = captured_frame(*renderer, width, height);
      for (const auto& shot : requests.screenshots) (*shot.deliver)(image);
    }
    window->swap();
  }

  app->save();
  app->on_exit();
  // The application may hold GL resources and threads that use the context: both go first.
  app.reset();
  detach();
  return {};
}

}  // namespace tessaphon::gui

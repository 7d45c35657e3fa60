#include "tessaphon/platform_window/window.hpp"

#include <SDL.h>

#include "tessaphon/log/log.hpp"

namespace tessaphon::platform_window {

struct Window::Native {
  SDL_Window* window = nullptr;
  SDL_GLContext context = nullptr;
  ~Native() {
    if (context != nullptr) SDL_GL_DeleteContext(context);
    if (window != nullptr) SDL_DestroyWindow(window);
  }
};

namespace {

void set_icon(SDL_Window* window, const IconPixels& icon) {
  const auto expected_bytes = static_cast<std::size_t>(icon.width > 0 ? icon.width : 0) *
                              static_cast<std::size_t>(icon.height > 0 ? icon.height : 0) * 4;
  if (icon.width <= 0 || icon.height <= 0 || icon.rgba.size() != expected_bytes) {
    log::warn("tessaphon::platform_window", "window icon: {} bytes do not make {} x {} RGBA pixels",
              icon.rgba.size(), icon.width, icon.height);
    return;
  }
  // SDL copies the pixels into the window's icon property; the surface only borrows them.
  SDL_Surface* surface =
      SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint8_t*>(icon.rgba.data()), icon.width,
                                         icon.height, 32, icon.width * 4, SDL_PIXELFORMAT_RGBA32);
  if (surface == nullptr) {
    log::warn("tessaphon::platform_window", "window icon: {}", SDL_GetError());
    return;
  }
  SDL_SetWindowIcon(window, surface);
  SDL_FreeSurface(surface);
}

}  // namespace

std::expected<Window, std::string> Window::create(const WindowConfig& config) {
  SDL_GL_ResetAttributes();
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
  // The toolkit draws flat meshes: no depth or stencil buffer.
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);

  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_HIDDEN;
  if (config.resizable) flags |= SDL_WINDOW_RESIZABLE;
  if (config.maximized) flags |= SDL_WINDOW_MAXIMIZED;

  auto native = std::make_unique<Native>();
  // Created hidden so that the minimum size and the icon are in place before the desktop
  // first sees the window.
  native->window =
      SDL_CreateWindow(config.title.c_str(), SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                       config.inner_size.width, config.inner_size.height, flags);
  if (native->window == nullptr) return std::unexpected(std::string(SDL_GetError()));
  native->context = SDL_GL_CreateContext(native->window);
  if (native->context == nullptr) return std::unexpected(std::string(SDL_GetError()));
  if (SDL_GL_MakeCurrent(native->window, native->context) != 0) {
    return std::unexpected(std::string(SDL_GetError()));
  }
  if (config.vsync) {
    // Adaptive sync where the driver has it, plain sync otherwise; a driver without either
    // simply runs unsynchronised.
    if (SDL_GL_SetSwapInterval(-1) != 0) SDL_GL_SetSwapInterval(1);
  } else {
    SDL_GL_SetSwapInterval(0);
  }
  if (config.min_inner_size) {
    SDL_SetWindowMinimumSize(native->window, config.min_inner_size->width,
                             config.min_inner_size->height);
  }
  if (config.icon) set_icon(native->window, *config.icon);
  SDL_EventState(SDL_DROPFILE, config.drag_and_drop ? SDL_ENABLE : SDL_DISABLE);
  SDL_ShowWindow(native->window);
  return Window(std::move(native));
}

Window::Window(std::unique_ptr<Native> native) : native_(std::move(native)) {}
Window::Window(Window&& other) noexcept = default;
Window& Window::operator=(Window&& other) noexcept = default;
Window::~Window() = default;

std::uint32_t Window::id() const {
  return SDL_GetWindowID(native_->window);
}

WindowState Window::state() const {
  SDL_Window* w = native_->window;
  WindowState state;
  SDL_GetWindowPosition(w, &state.x, &state.y);
  SDL_GetWindowSize(w, &state.inner_size.width, &state.inner_size.height);
  SDL_GL_GetDrawableSize(w, &state.drawable_size.width, &state.drawable_size.height);
  const int display = SDL_GetWindowDisplayIndex(w);
  SDL_Rect bounds;
  if (display >= 0 && SDL_GetDisplayBounds(display, &bounds) == 0) {
    state.monitor_size = Size{bounds.w, bounds.h};
  }
  SDL_DisplayMode mode;
  if (display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 && mode.refresh_rate > 0) {
    state.refresh_hz = mode.refresh_rate;
  }
  const Uint32 flags = SDL_GetWindowFlags(w);
  state.maximized = (flags & SDL_WINDOW_MAXIMIZED) != 0;
  state.minimized = (flags & SDL_WINDOW_MINIMIZED) != 0;
  state.focused = (flags & SDL_WINDOW_INPUT_FOCUS) != 0;
  return state;
}

void Window::set_title(const std::string& title) {
  SDL_SetWindowTitle(native_->window, title.c_str());
}

void Window::set_inner_size(Size size) {
  SDL_SetWindowSize(native_->window, size.width, size.height);
}

void Window::set_maximized(bool maximized) {
  if (maximized) {
    SDL_MaximizeWindow(native_->window);
  } else {
    SDL_RestoreWindow(native_->window);
  }
}

void Window::swap() {
  SDL_GL_SwapWindow(native_->window);
}

}  // namespace tessaphon::platform_window

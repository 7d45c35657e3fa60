#pragma once
// One native window with its OpenGL ES 3.0 context. Sizes and positions are in the desktop's
// logical pixels; the frame buffer may be larger on a high-density screen.
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <span>
#include <string>

namespace tessaphon::platform_window {

struct Size {
  int width = 0;
  int height = 0;
  friend bool operator==(const Size&, const Size&) = default;
};

// Straight (not premultiplied) 8-bit RGBA, rows top to bottom, `width * height * 4` bytes.
struct IconPixels {
  std::span<const std::uint8_t> rgba;
  int width = 0;
  int height = 0;
};

struct WindowConfig {
  std::string title;
  Size inner_size{1024, 768};
  std::optional<Size> min_inner_size;
  bool maximized = false;
  bool resizable = true;
  bool vsync = true;
  bool drag_and_drop = true;
  std::optional<IconPixels> icon;
};

struct WindowState {
  int x = 0;  // inner (client area) position on the desktop
  int y = 0;
  Size inner_size;
  Size drawable_size;                // frame-buffer pixels
  std::optional<Size> monitor_size;  // the monitor that holds most of the window
  std::optional<int> refresh_hz;     // that monitor's refresh rate, when it reports one
  bool maximized = false;
  bool minimized = false;
  bool focused = false;
  friend bool operator==(const WindowState&, const WindowState&) = default;
};

// Needs a live `Video`. Main thread only. The context is made current on creation and stays so.
class Window {
 public:
  // Fails with the windowing layer's reason when the window or its GL ES 3.0 context cannot be
  // made. A bad icon does not fail the window: it is logged and the window has no icon.
  static std::expected<Window, std::string> create(const WindowConfig& config);

  Window(Window&& other) noexcept;
  Window& operator=(Window&& other) noexcept;
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;
  ~Window();

  // The identifier the windowing layer's events carry for this window.
  std::uint32_t id() const;
  WindowState state() const;

  void set_title(const std::string& title);
  void set_inner_size(Size size);
  void set_maximized(bool maximized);
  // Shows the frame drawn since the last call.
  void swap();

 private:
  struct Native;
  explicit Window(std::unique_ptr<Native> native);
  std::unique_ptr<Native> native_;
};

}  // namespace tessaphon::platform_window

#pragma once
// How the event loop's window starts.
#include <optional>
#include <string>

#include "tessaphon/gui/geometry.hpp"
#include "tessaphon/gui/rgba_image.hpp"

namespace tessaphon::gui {

struct NativeOptions {
  // Empty: the application name given to `run_native`.
  std::string title;
  // The reverse-domain identifier by which the desktop groups the windows (WM_CLASS on X11,
  // the app id on Wayland). Empty: the windowing layer's default, the executable's name.
  std::string app_id;
  // In points. Clamping a stored size is the caller's business.
  std::optional<Vec2> inner_size;
  std::optional<Vec2> min_inner_size;
  bool maximized = false;
  bool resizable = true;
  // Files dropped on the window arrive in `RawInput::dropped_files`.
  bool drag_and_drop = true;
  bool vsync = true;
  std::optional<RgbaImage> icon;
  // Use the X11 backend (XWayland under a Wayland session). Without it the windowing layer
  // takes Wayland when a Wayland display answers, else X11; SDL_VIDEODRIVER=offscreen in the
  // environment runs the loop without any display.
  bool force_x11 = false;
  friend bool operator==(const NativeOptions&, const NativeOptions&) = default;
};

// The inner size when `inner_size` is empty.
inline constexpr Vec2 default_inner_size{1024.0f, 768.0f};

}  // namespace tessaphon::gui

#pragma once
// The windowing subsystem of one event loop: which backend runs and how the desktop knows us.
#include <expected>
#include <string>
#include <string_view>

namespace tessaphon::platform_window {

struct VideoOptions {
  // Use the X11 backend (XWayland under a Wayland session) even when SDL_VIDEODRIVER in the
  // environment names another. Without it: Wayland when a Wayland display answers, else X11, or
  // whatever SDL_VIDEODRIVER names ("offscreen" runs without any display).
  bool force_x11 = false;
  // The identifier by which the desktop groups our windows (X11 WM_CLASS, Wayland app id);
  // empty keeps the windowing layer's own choice, the executable's name.
  std::string app_id;
  friend bool operator==(const VideoOptions&, const VideoOptions&) = default;
};

// Owns the video subsystem while it lives. One at a time per process, on the main thread; every
// window must be gone before it is.
class Video {
 public:
  // Fails with the windowing layer's reason when no backend can start (no display).
  static std::expected<Video, std::string> init(const VideoOptions& options);

  Video(Video&& other) noexcept;
  Video& operator=(Video&& other) noexcept;
  Video(const Video&) = delete;
  Video& operator=(const Video&) = delete;
  ~Video();

  // The backend in use, such as "x11" or "wayland".
  std::string_view driver() const;

 private:
  Video() = default;
  bool active_ = false;
};

}  // namespace tessaphon::platform_window

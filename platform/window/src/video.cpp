#include "tessaphon/platform_window/video.hpp"

#include <SDL.h>
#include <langinfo.h>

#include <clocale>
#include <cstdlib>
#include <cstring>

namespace tessaphon::platform_window {

namespace {

// Xlib encodes window titles and opens the input method (dead keys, compose) by the C library's
// character-type locale; in the "C" locale a program starts in, a UTF-8 title reaches the desktop
// as mojibake and composed characters are lost. Only LC_CTYPE is set: number formatting keeps
// the "C" rules that the program's files rely on.
void use_utf8_character_locale() {
  if (std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0) return;
  if (std::setlocale(LC_CTYPE, "") != nullptr && std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0) {
    return;
  }
  std::setlocale(LC_CTYPE, "C.UTF-8");
}

}  // namespace

std::expected<Video, std::string> Video::init(const VideoOptions& options) {
  // Hints outlive SDL_Quit, so every run sets the backend afresh. Without forcing, a desktop
  // backend is taken and never SDL's last resorts (a full-screen console, or the invisible
  // offscreen window that would leave the user with a program running and nothing on screen);
  // SDL_VIDEODRIVER in the environment still picks any backend, the offscreen one for headless
  // runs included.
  SDL_ResetHint(SDL_HINT_VIDEODRIVER);
  if (options.force_x11) {
    SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "x11", SDL_HINT_OVERRIDE);
  } else {
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "wayland,x11");
  }
  // A desktop application: leave the screen saver and the compositor alone, and act on the click
  // that brings the window to the front rather than swallowing it.
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
  SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
  SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
  if (!options.app_id.empty()) {
    // The X11 and Wayland backends take the class / app id from these when video starts.
    setenv("SDL_VIDEO_X11_WMCLASS", options.app_id.c_str(), 1);
    setenv("SDL_VIDEO_WAYLAND_WMCLASS", options.app_id.c_str(), 1);
  }
  use_utf8_character_locale();
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    return std::unexpected("cannot start the windowing system: " + std::string(SDL_GetError()));
  }
  Video video;
  video.active_ = true;
  return video;
}

Video::Video(Video&& other) noexcept : active_(other.active_) {
  other.active_ = false;
}

Video& Video::operator=(Video&& other) noexcept {
  if (this != &other) {
    if (active_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    active_ = other.active_;
    other.active_ = false;
  }
  return *this;
}

Video::~Video() {
  if (active_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

std::string_view Video::driver() const {
  const char* name = active_ ? SDL_GetCurrentVideoDriver() : nullptr;
  return name != nullptr ? std::string_view(name) : std::string_view();
}

}  // namespace tessaphon::platform_window

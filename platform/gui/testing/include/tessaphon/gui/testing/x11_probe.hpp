#pragma once
// Looks at our windows the way a window manager would, through its own X connection.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct _XDisplay;

namespace tessaphon::gui::testing {

class X11Probe {
 public:
  X11Probe();  // connects to $DISPLAY; `connected` tells whether it worked
  X11Probe(const X11Probe&) = delete;
  X11Probe& operator=(const X11Probe&) = delete;
  ~X11Probe();

  bool connected() const { return display_ != nullptr; }

  // Top-level windows whose UTF-8 title (_NET_WM_NAME) is `title`.
  std::vector<unsigned long> windows_titled(const std::string& title) const;
  std::string title(unsigned long window) const;
  // WM_CLASS as "instance/class".
  std::string wm_class(unsigned long window) const;
  // The process that owns the window (_NET_WM_PID), when it says.
  std::optional<long> pid(unsigned long window) const;
  std::optional<std::array<int, 2>> min_size(unsigned long window) const;
  std::array<int, 2> size(unsigned long window) const;
  // _NET_WM_ICON: width, height, then one ARGB word per pixel.
  std::vector<std::uint32_t> icon(unsigned long window) const;
  std::vector<std::string> net_wm_state(unsigned long window) const;
  // 8-bit RGB of one pixel of the window's contents.
  std::array<int, 3> pixel(unsigned long window, int x, int y) const;
  // Moves the window's top-left corner to (x, y) on the screen and raises it, as a window
  // manager would; done when this returns.
  void move(unsigned long window, int x, int y) const;
  std::array<int, 2> screen_size() const;
  // What a window manager sends when the user clicks the close button.
  void send_delete_window(unsigned long window) const;

 private:
  _XDisplay* display_ = nullptr;
};

}  // namespace tessaphon::gui::testing

#include "tessaphon/gui/testing/x11_probe.hpp"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <bit>
#include <cstring>

namespace tessaphon::gui::testing {

namespace {

// A property's items as unsigned longs (Xlib widens 32-bit items to long) or bytes.
struct Property {
  Atom type = None;
  int format = 0;
  std::vector<unsigned char> bytes;
  std::vector<unsigned long> items;
};

Property read_property(Display* d, Window w, const char* name) {
  Property p;
  Atom atom = XInternAtom(d, name, False);
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(d, w, atom, 0, 1 << 24, False, AnyPropertyType, &p.type, &p.format, &count,
                         &after, &data) != Success) {
    return p;
  }
  if (data != nullptr) {
    if (p.format == 8) p.bytes.assign(data, data + count);
    if (p.format == 32) {
      const auto* longs = reinterpret_cast<const unsigned long*>(data);
      p.items.assign(longs, longs + count);
    }
    XFree(data);
  }
  return p;
}

int mask_shift(unsigned long mask) {
  return mask == 0 ? 0 : std::countr_zero(mask);
}

// Other tests' windows come and go while the probe looks: a window that vanished between two
// requests is not an error worth ending the process for. The handler is process-wide, so it is
// in place only while the probe works (on the thread that also runs the event loop).
int ignore_error(Display*, XErrorEvent*) {
  return 0;
}

class ErrorTrap {
 public:
  explicit ErrorTrap(Display* d) : display_(d), previous_(XSetErrorHandler(ignore_error)) {}
  ~ErrorTrap() {
    XSync(display_, False);
    XSetErrorHandler(previous_);
  }

 private:
  Display* display_;
  int (*previous_)(Display*, XErrorEvent*);
};

}  // namespace

X11Probe::X11Probe() : display_(XOpenDisplay(nullptr)) {}

X11Probe::~X11Probe() {
  if (display_ != nullptr) XCloseDisplay(display_);
}

std::vector<unsigned long> X11Probe::windows_titled(const std::string& wanted) const {
  ErrorTrap trap(display_);
  std::vector<unsigned long> found;
  Window root = DefaultRootWindow(display_), parent = 0;
  Window* children = nullptr;
  unsigned int count = 0;
  XSync(display_, False);
  if (XQueryTree(display_, root, &root, &parent, &children, &count) == 0) return found;
  for (unsigned int i = 0; i < count; ++i) {
    if (title(children[i]) == wanted) found.push_back(children[i]);
  }
  if (children != nullptr) XFree(children);
  return found;
}

std::string X11Probe::title(unsigned long window) const {
  ErrorTrap trap(display_);
  const Property p = read_property(display_, window, "_NET_WM_NAME");
  return std::string(p.bytes.begin(), p.bytes.end());
}

std::string X11Probe::wm_class(unsigned long window) const {
  ErrorTrap trap(display_);
  XClassHint hint{};
  if (XGetClassHint(display_, window, &hint) == 0) return {};
  std::string out = std::string(hint.res_name ? hint.res_name : "") + "/" +
                    (hint.res_class ? hint.res_class : "");
  if (hint.res_name) XFree(hint.res_name);
  if (hint.res_class) XFree(hint.res_class);
  return out;
}

std::optional<long> X11Probe::pid(unsigned long window) const {
  ErrorTrap trap(display_);
  const Property p = read_property(display_, window, "_NET_WM_PID");
  if (p.items.empty()) return std::nullopt;
  return static_cast<long>(p.items.front());
}

std::optional<std::array<int, 2>> X11Probe::min_size(unsigned long window) const {
  ErrorTrap trap(display_);
  XSizeHints hints{};
  long supplied = 0;
  if (XGetWMNormalHints(display_, window, &hints, &supplied) == 0) return std::nullopt;
  if ((hints.flags & PMinSize) == 0) return std::nullopt;
  return std::array<int, 2>{hints.min_width, hints.min_height};
}

std::array<int, 2> X11Probe::size(unsigned long window) const {
  ErrorTrap trap(display_);
  XWindowAttributes a{};
  XGetWindowAttributes(display_, window, &a);
  return {a.width, a.height};
}

std::vector<std::uint32_t> X11Probe::icon(unsigned long window) const {
  ErrorTrap trap(display_);
  const Property p = read_property(display_, window, "_NET_WM_ICON");
  std::vector<std::uint32_t> out;
  for (unsigned long item : p.items) out.push_back(static_cast<std::uint32_t>(item));
  return out;
}

std::vector<std::string> X11Probe::net_wm_state(unsigned long window) const {
  ErrorTrap trap(display_);
  std::vector<std::string> out;
  for (unsigned long atom : read_property(display_, window, "_NET_WM_STATE").items) {
    char* name = XGetAtomName(display_, atom);
    if (name != nullptr) {
      out.emplace_back(name);
      XFree(name);
    }
  }
  return out;
}

std::array<int, 3> X11Probe::pixel(unsigned long window, int x, int y) const {
  ErrorTrap trap(display_);
  XSync(display_, False);
  XImage* image = XGetImage(display_, window, x, y, 1, 1, AllPlanes, ZPixmap);
  if (image == nullptr) return {-1, -1, -1};
  const unsigned long px = XGetPixel(image, 0, 0);
  const auto channel = [&](unsigned long mask) {
    return static_cast<int>((px & mask) >> mask_shift(mask));
  };
  std::array<int, 3> rgb{channel(image->red_mask), channel(image->green_mask),
                         channel(image->blue_mask)};
  XDestroyImage(image);
  return rgb;
}

void X11Probe::move(unsigned long window, int x, int y) const {
  ErrorTrap trap(display_);
  XMoveWindow(display_, window, x, y);
  XRaiseWindow(display_, window);
  XSync(display_, False);
}

std::array<int, 2> X11Probe::screen_size() const {
  return {DisplayWidth(display_, DefaultScreen(display_)),
          DisplayHeight(display_, DefaultScreen(display_))};
}

void X11Probe::send_delete_window(unsigned long window) const {
  ErrorTrap trap(display_);
  XEvent e;
  std::memset(&e, 0, sizeof e);
  e.xclient.type = ClientMessage;
  e.xclient.window = window;
  e.xclient.message_type = XInternAtom(display_, "WM_PROTOCOLS", False);
  e.xclient.format = 32;
  e.xclient.data.l[0] = static_cast<long>(XInternAtom(display_, "WM_DELETE_WINDOW", False));
  e.xclient.data.l[1] = CurrentTime;
  XSendEvent(display_, window, False, NoEventMask, &e);
  XFlush(display_);
}

}  // namespace tessaphon::gui::testing

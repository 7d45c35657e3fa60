#pragma once
// What a pass asks of the desktop besides drawing: the pointer's look, text for the clipboard and
// a link to open. The input-method request travels beside it in the full output.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tessaphon/gui/geometry.hpp"

namespace tessaphon::gui {

enum class CursorIcon : std::uint8_t {
  Default,
  None,
  Text,
  PointingHand,
  Crosshair,
  Move,
  Grab,
  Grabbing,
  NotAllowed,
  Wait,
  Progress,
  ResizeHorizontal,
  ResizeVertical,
  ResizeNwSe,
  ResizeNeSw,
};

// A pointer drawn from straight-alpha RGBA pixels, with the pixel that points.
struct PointerImage {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint8_t> rgba;
  std::uint32_t hot_x = 0;
  std::uint32_t hot_y = 0;
  friend bool operator==(const PointerImage&, const PointerImage&) = default;
};

struct PlatformOutput {
  CursorIcon cursor_icon = CursorIcon::Default;
  // Shown instead of the icon while set.
  std::optional<PointerImage> pointer_image;
  // Put on the clipboard when not empty.
  std::string copied_text;
  std::optional<std::string> open_url;
  friend bool operator==(const PlatformOutput&, const PlatformOutput&) = default;
};

// Links the desktop may open: web pages and mail. Anything else (a file, a program's own scheme)
// could start a handler chosen by whoever wrote the link.
bool openable_url(std::string_view url);

}  // namespace tessaphon::gui

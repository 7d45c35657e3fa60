#pragma once
// Requests to the window, carried out after the frame that sent them.
#include <functional>
#include <memory>
#include <string>
#include <variant>

#include "tessaphon/gui/geometry.hpp"
#include "tessaphon/gui/rgba_image.hpp"

namespace tessaphon::gui::viewport_command {

// Close the window: the event loop ends after this frame.
struct Close {
  friend bool operator==(const Close&, const Close&) = default;
};
// Keep the window open although the user asked to close it this frame.
struct CancelClose {
  friend bool operator==(const CancelClose&, const CancelClose&) = default;
};
struct Title {
  std::string text;
  friend bool operator==(const Title&, const Title&) = default;
};
// The client area's size in points.
struct InnerSize {
  Vec2 size;
  friend bool operator==(const InnerSize&, const InnerSize&) = default;
};
struct Maximized {
  bool maximized = false;
  friend bool operator==(const Maximized&, const Maximized&) = default;
};

// Captures the window's next rendered frame (straight RGBA, the frame-buffer's pixels) and hands
// it to `deliver` once, on the event loop's thread.
struct Screenshot {
  std::shared_ptr<std::function<void(std::shared_ptr<const RgbaImage>)>> deliver;
  friend bool operator==(const Screenshot&, const Screenshot&) = default;
};

}  // namespace tessaphon::gui::viewport_command

namespace tessaphon::gui {

using ViewportCommand =
    std::variant<viewport_command::Close, viewport_command::CancelClose, viewport_command::Title,
                 viewport_command::InnerSize, viewport_command::Maximized,
                 viewport_command::Screenshot>;

}  // namespace tessaphon::gui

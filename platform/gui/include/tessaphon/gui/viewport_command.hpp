#pragma once
// Requests to the window, carried out after the frame that sent them.
#include <string>
#include <variant>

#include "tessaphon/gui/geometry.hpp"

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

}  // namespace tessaphon::gui::viewport_command

namespace tessaphon::gui {

using ViewportCommand =
    std::variant<viewport_command::Close, viewport_command::CancelClose, viewport_command::Title,
                 viewport_command::InnerSize, viewport_command::Maximized>;

}  // namespace tessaphon::gui

#pragma once

namespace tessaphon::gui {

// Components 0..1, premultiplied by alpha.
struct Rgba {
  float r = 0.0f;
  float g = 0.0f;
  float b = 0.0f;
  float a = 1.0f;
  friend bool operator==(const Rgba&, const Rgba&) = default;
};

}  // namespace tessaphon::gui

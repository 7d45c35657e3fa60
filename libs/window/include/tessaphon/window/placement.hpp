#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace tessaphon::window {

// Identifies a monitor across runs: its connector name and its size in pixels.
struct MonitorKey {
  std::string name;
  std::array<std::uint32_t, 2> size_px{};
  friend bool operator==(const MonitorKey&, const MonitorKey&) = default;
};

// A window's rectangle in logical units while it is neither maximized nor fullscreen.
struct NormalRect {
  std::array<float, 2> pos{};
  std::array<float, 2> size{};
  friend bool operator==(const NormalRect&, const NormalRect&) = default;
};

// Where a native window was when it was last closed. Floats compare by IEEE equality, so a
// placement holding a NaN never equals anything.
struct Placement {
  NormalRect normal;
  std::optional<std::array<std::int32_t, 2>> position_px;
  float scale = 1.0F;
  float zoom = 1.0F;
  bool maximized = false;
  bool fullscreen = false;
  std::optional<MonitorKey> monitor;
  friend bool operator==(const Placement&, const Placement&) = default;
};

}  // namespace tessaphon::window

#include "window_options.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <span>

#include "tessaphon/gui/rgba_image.hpp"
#include "tessaphon/log/log.hpp"

namespace tessaphon::app {

std::span<const unsigned char> app_icon_png();  // compiled in from resources/icon.png

namespace {
constexpr float kMinWidth = 960.0f;
constexpr float kMinHeight = 600.0f;
constexpr float kMaxSide = 16384.0f;
}  // namespace

std::string_view identity_title(LaunchIdentity identity) {
  return identity == LaunchIdentity::Nightly ? "Tessaphon Nightly" : "Tessaphon";
}

gui::Vec2 initial_window_size(const desktop_ui::UiState& state) {
  const float width = state.window_size[0];
  const float height = state.window_size[1];
  // The pair is judged as a whole: one bad side discards both.
  if (!std::isfinite(width) || !std::isfinite(height) || width < kMinWidth || height < kMinHeight)
    return {1600.0f, 1000.0f};
  return {std::min(width, kMaxSide), std::min(height, kMaxSide)};
}

gui::NativeOptions native_window_options(LaunchIdentity identity,
                                         const desktop_ui::UiState& state) {
  gui::NativeOptions options;
  options.title = std::string(identity_title(identity));
  options.app_id = std::string(identity == LaunchIdentity::Nightly ? nightly_application_id
                                                                   : application_id);
  options.inner_size = initial_window_size(state);
  options.min_inner_size = gui::Vec2{kMinWidth, kMinHeight};
  options.maximized = state.window_maximized;
  options.drag_and_drop = true;
  const auto png = app_icon_png();
  auto icon = gui::decode_png_rgba(
      std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(png.data()), png.size()));
  if (icon)
    options.icon = std::move(*icon);
  else
    log::warn("tessaphon", "app icon: {}", icon.error());
  return options;
}

}  // namespace tessaphon::app

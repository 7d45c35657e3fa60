#pragma once
#include "tessaphon/playback/audio_config.hpp"

namespace tessaphon::desktop_ui {

// The UI settings kept between runs in ui.json.
struct UiState {
  // Main window inner size in logical pixels, width then height.
  float window_size[2] = {1600.0f, 1000.0f};
  bool window_maximized = false;
  float ui_scale = 1.0f;
  playback::AudioConfig audio;
  friend bool operator==(const UiState&, const UiState&) = default;
};

}  // namespace tessaphon::desktop_ui

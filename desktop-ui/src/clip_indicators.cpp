#include "tessaphon/desktop_ui/clip_indicators.hpp"

namespace tessaphon::desktop_ui {

void clear_clip_indicators(TrackIndicators& tracks, IndicatorState& outside) {
  for (auto& [track, state] : tracks) state.clip = 0;
  outside.clip = 0;
}

}  // namespace tessaphon::desktop_ui

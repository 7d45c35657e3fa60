#pragma once
// The clip indicators the track headers and mixer strips light when a track's signal clipped;
// they stay lit until the user clears them.
#include <cstdint>
#include <map>

namespace tessaphon::desktop_ui {

struct IndicatorState {
  std::uint32_t clip = 0;  // non-zero while the clip indicator is lit
};

// By track id.
using TrackIndicators = std::map<std::uint64_t, IndicatorState>;

// Puts out every clip indicator: each track's, then the one kept outside the map (the main
// output's). Runs once "track.clear_clip_indicators" has been carried out.
void clear_clip_indicators(TrackIndicators& tracks, IndicatorState& outside);

}  // namespace tessaphon::desktop_ui

#pragma once
#include <array>
#include <cstdint>
#include <utility>
#include <vector>

#include "tessaphon/tssn/track.hpp"

namespace tessaphon::tssn {

class JsonReader;
class JsonWriter;

// The Edit window's horizontal zoom and scroll position, its waveform zoom and zoom presets.
// The defaults are those of a new session.
struct ZoomState {
  double samples_per_px = 1024.0;
  std::int64_t scroll = 0;  // sample position at the timeline's left edge
  float waveform_zoom = 1.0f;
  std::array<double, 5> presets{64.0, 256.0, 1024.0, 4096.0, 16384.0};  // samples per pixel
  friend bool operator==(const ZoomState&, const ZoomState&) = default;
};

// What switching zoom toggle off restores: the zoom and scroll before it was switched on, and
// the previous height of every track it resized.
struct ZoomToggle {
  double samples_per_px = 1024.0;
  std::int64_t scroll = 0;
  std::vector<std::pair<std::uint64_t, TrackHeight>> heights;  // track id, height before
  friend bool operator==(const ZoomToggle&, const ZoomToggle&) = default;
};

void write_json(JsonWriter& out, const ZoomState& zoom);
bool read_json(JsonReader& in, ZoomState& zoom);
void write_json(JsonWriter& out, const ZoomToggle& toggle);
bool read_json(JsonReader& in, ZoomToggle& toggle);

}  // namespace tessaphon::tssn

#pragma once
// The audio tracks of the demo session: generated audio turned into a source, a track and one
// clip that plays it in time with the bars.
#include <array>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <string>
#include <vector>

#include "tessaphon/time/tempo_map.hpp"
#include "tessaphon/tssn/session.hpp"

namespace tessaphon::engine {

// What every call of one demo build shares.
struct DemoContext {
  std::uint32_t sample_rate = 48000;  // of the generated audio
  time::TempoMapData tempo;           // the demo session's map
  std::int64_t end = 2754432;         // where the demo's clips end, in samples
  double second = 48000.0;            // one second in samples
};

// Adds `channels` as a source named `name`, an audio track of the matching format coloured from
// the track palette, and one clip from bar `start_bar` + 1 up to one and a half seconds before the end
// of the demo (at least 1 sample), fading out over half a second. Gives the track's id; fails
// only when the session's identifier space is exhausted.
std::expected<std::uint64_t, std::string> add_demo_audio_track(const DemoContext& context, tssn::Session& session,
                                                               std::string name,
                                                               std::vector<std::vector<float>> channels,
                                                               std::uint64_t start_bar, std::size_t colour);

}  // namespace tessaphon::engine

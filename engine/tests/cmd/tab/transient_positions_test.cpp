#include "tessaphon/engine/cmd/tab/transient_positions.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "session_builder.hpp"

namespace tessaphon::engine {
namespace {

// A clip of silence with two bursts of noise; the detector must find them in the rendered track.
TEST(TrackTransients, FoundInTheTracksRenderedClips) {
  auto session = tssn::new_session();
  auto audio = std::make_shared<tssn::SourceAudio>();
  audio->sample_rate = 48000;
  std::vector<float> samples(96000, 0.0f);
  std::uint32_t noise = 99;
  for (const std::size_t burst : {24000u, 72000u}) {
    for (std::size_t i = burst; i < burst + 4800; ++i) {
      noise = noise * 1664525u + 1013904223u;
      samples[i] = 0.8f * (static_cast<float>(noise >> 8) / 8388608.0f - 1.0f);
    }
  }
  audio->channels = {samples};
  session.source_audio[7] = audio;
  auto clip = testing::audio_clip(10, 1000, 96000);
  clip.content.source = 7;
  clip.content.offset = 0;
  session.tracks = {testing::track(1, {clip})};
  const auto found = transient_positions(session, 1, 0, 0, 0.5f);
  ASSERT_EQ(found.size(), 2u);
  EXPECT_NEAR(static_cast<double>(found[0]), 25000.0, 600.0);
  EXPECT_NEAR(static_cast<double>(found[1]), 73000.0, 600.0);
  EXPECT_TRUE(transient_positions(session, 2, 0, 0, 0.5f).empty());
}

}  // namespace
}  // namespace tessaphon::engine

namespace tessaphon::engine {
namespace {

TEST(TrackAnalysisRange, CutsToTheTracksContentPlusOneSecond) {
  auto session = tssn::new_session();
  session.sample_rate = 48000;
  session.tracks = {testing::track(1, {testing::audio_clip(10, 400000, 80000)}), testing::track(2)};
  struct Case {
    const char* what;
    std::uint64_t track;
    std::int64_t start, end, want_start, want_end;
  };
  const Case cases[] = {
      {"over-wide range", 1, 0, 10'000'000, 0, 528000},
      {"before zero", 1, -5000, 1000, 0, 1000},
      {"beyond the limit", 1, 600000, 700000, 528000, 528000},
      {"no such track", 9, 300, 900, 300, 300},
      {"track without clips", 2, 0, 10'000'000, 0, 48000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(clamp_range_to_track(session, c.track, c.start, c.end), std::make_pair(c.want_start, c.want_end));
  }
}

}  // namespace
}  // namespace tessaphon::engine

#include "tessaphon/engine/edit/timeline_values.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "session_builder.hpp"

namespace tessaphon::engine {
namespace {

using ::testing::ElementsAre;

TEST(TimelineValues, EnvelopeBetweenBreakpoints) {
  const std::vector<tssn::GainPoint> points = {{0, -6.0f}, {100, 0.0f}, {100, 6.0f}, {200, 2.0f}};
  struct Case {
    std::int64_t x;
    float value;
  };
  const Case cases[] = {
      {-50, -6.0f},  // before the first
      {0, -6.0f},   {50, -3.0f},
      {100, 0.0f},   // the earlier of two breakpoints on one position
      {150, 4.0f},   // past it, from the later one
      {200, 2.0f},  {999, 2.0f},
  };
  for (const auto& c : cases) EXPECT_EQ(envelope_value(points, c.x), c.value) << c.x;
  EXPECT_EQ(envelope_value({}, 5), 0.0f);
  EXPECT_EQ(envelope_value(std::vector<tssn::GainPoint>{{10, 3.0f}}, 99), 3.0f);
}

TEST(TimelineValues, ClipGainAndVolume) {
  auto clip = testing::audio_clip(1, 1000, 100);
  clip.gain_db = 2.0f;
  EXPECT_THAT(fold_clip_gain(clip, std::vector<std::int64_t>{0, 50}),
              ElementsAre(PositionValue{0, 2.0f}, PositionValue{50, 2.0f}));
  clip.gain_env = {{0, 0.0f}, {100, -10.0f}};

  tssn::AutomationLane volume;
  volume.points = {{0, -3.0f}};
  const std::vector<tssn::Clip> clips = {clip};
  EXPECT_THAT(volume_plus_clip_gain(&volume, 0.0f, clips, std::vector<std::int64_t>{500, 1050}),
              ElementsAre(PositionValue{500, -3.0f}, PositionValue{1050, -3.0f + 2.0f - 5.0f}));
  const tssn::AutomationLane empty;
  EXPECT_THAT(volume_plus_clip_gain(&empty, 1.0f, clips, std::vector<std::int64_t>{0}), ElementsAre(PositionValue{0, 1.0f}));
  EXPECT_THAT(clip_gain_plus_volume(clip, nullptr, -1.0f, std::vector<std::int64_t>{50}),
              ElementsAre(PositionValue{50, -3.0f - 1.0f}));
  EXPECT_THAT(lane_sum(nullptr, 0.5f, volume, 0.0f, std::vector<std::int64_t>{7}), ElementsAre(PositionValue{7, -2.5f}));
}

TEST(TimelineValues, StoredGainCurvesKeepTheirForm) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    std::vector<tssn::GainPoint> given;
    float gain_db;
    std::vector<tssn::GainPoint> envelope;
  };
  const Case cases[] = {
      {{}, 0.0f, {}},
      {{{50, -6.0f}}, -6.0f, {}},
      {{{0, 3.0f}, {100, 3.0f}}, 3.0f, {}},
      // Out of the clip, not a number, equal offsets (the first stays), held within -144..36.
      {{{100, -200.0f}, {-1, 0.0f}, {101, 0.0f}, {20, nan}, {0, 50.0f}, {100, 9.0f}},
       0.0f,
       {{0, 36.0f}, {100, -144.0f}}},
      {{{60, -1.0f}, {10, -2.0f}, {60, -3.0f}}, 0.0f, {{10, -2.0f}, {60, -1.0f}}},
  };
  for (const auto& c : cases) {
    auto clip = testing::audio_clip(1, 0, 100);
    clip.gain_db = 7.0f;
    clip.gain_env = {{5, 1.0f}, {6, 2.0f}};
    set_clip_gain_points(clip, c.given);
    EXPECT_EQ(clip.gain_db, c.gain_db);
    EXPECT_EQ(clip.gain_env, c.envelope);
  }
}

TEST(TimelineValues, ScalingMarkersAndLayout) {
  const std::vector<std::pair<std::int64_t, float>> items = {{3, 1.0f}, {-3, 2.0f}, {std::numeric_limits<std::int64_t>::max(), 0.0f}};
  EXPECT_THAT(scale_positions(items, 0.5), ElementsAre(std::pair<std::int64_t, float>{2, 1.0f},
                                                       std::pair<std::int64_t, float>{-2, 2.0f},
                                                       std::pair<std::int64_t, float>{std::numeric_limits<std::int64_t>::max() / 2 + 1, 0.0f}));
  EXPECT_EQ(scale_positions(items, std::nan(""))[0].first, 0);

  auto tempo = time::default_tempo_map();
  std::vector<tssn::MemoryLocation> markers(2);
  markers[0].name = "Intro";
  markers[1].name = "Verse";
  markers[1].start = 48000;
  EXPECT_THAT(marker_ticks(markers, tempo, 48000),
              ElementsAre(std::pair<std::int64_t, std::string>{0, "Intro"}, std::pair<std::int64_t, std::string>{1920, "Verse"}));

  const auto laid = lay_end_to_end(std::vector<int>{100, 50}, [](int n) { return n; }, 1000);
  EXPECT_EQ(laid[0].second, (tssn::Range{1000, 1100}));
  EXPECT_EQ(laid[1].second, (tssn::Range{1100, 1150}));
  const auto saturated = lay_end_to_end(std::vector<std::int64_t>{10}, [](std::int64_t n) { return n; },
                                        std::numeric_limits<std::int64_t>::max() - 5);
  EXPECT_EQ(saturated[0].second.end, std::numeric_limits<std::int64_t>::max());

  const std::vector<std::vector<float>> channels = {{1.0f, 2.0f, 3.0f}, {3.0f}};
  EXPECT_THAT(channel_average(channels, 0, 3, 2.0f), ElementsAre(2.0f, 1.0f, 1.5f));
}

}  // namespace
}  // namespace tessaphon::engine

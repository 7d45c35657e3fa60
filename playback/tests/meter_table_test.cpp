#include "tessaphon/playback/meter_table.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "render_fixture.hpp"

namespace tessaphon::playback {
namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();

TEST(MeterMerge, KeepsTheLargerFiniteValue) {
  struct Case {
    float a, b, merged;
  };
  const Case cases[] = {
      {0.2f, 0.5f, 0.5f}, {0.5f, 0.2f, 0.5f}, {std::nanf(""), 0.1f, 0.1f}, {0.3f, kInf, 0.3f}, {kInf, std::nanf(""), 0.0f},
  };
  for (const Case& c : cases) EXPECT_EQ(meter_max(c.a, c.b), c.merged) << c.a << " " << c.b;
  MeterReading into{{0.1f, 0.9f}, {0.2f, 0.2f}, 0.3f, {1, 0}};
  merge_reading(into, MeterReading{{0.5f, std::nanf("")}, {0.1f, 0.4f}, 0.2f, {2, 5}});
  EXPECT_EQ(into, (MeterReading{{0.5f, 0.9f}, {0.2f, 0.4f}, 0.3f, {2, 5}}));
  merge_reading(into, MeterReading{{0.1f}, {}, 0.0f, {3, 0}});  // another channel count replaces the peaks
  EXPECT_EQ(into.peaks, std::vector<float>{0.1f});
}

TEST(MeterTake, TakesFreshReadingsOnceAndDropsTracksThatLeft) {
  MeterTable shared;
  merge_meters(shared, MeterReading{{0.4f}, {}, 0.0f, {}}, {{7, MeterReading{{0.6f}, {}, 0.0f, {}}}});
  MeterTable view;
  view.tracks[9] = MeterReading{{1.0f}, {}, 0.0f, {}};
  EXPECT_TRUE(take_meters(shared, view));
  EXPECT_EQ(view.main.peaks, std::vector<float>{0.4f});
  EXPECT_EQ(view.tracks.size(), 1u);  // 9 is gone from the shared table
  EXPECT_EQ(view.tracks.at(7).peaks, std::vector<float>{0.6f});
  EXPECT_EQ(shared.main.peaks, std::vector<float>{0.0f});
  const MeterTable before = view;
  EXPECT_FALSE(take_meters(shared, view));
  EXPECT_EQ(view, before);
}

thread_local bool t_track_metered = true;

void metered_block(RenderState& state, std::uint64_t position, std::uint64_t len) {
  silent_mix_block(state, position, len);
  // Each block meters its own position, so later blocks read higher.
  state.block_main.peaks = {static_cast<float>(position) / 10000.0f};
  state.block_tracks.clear();
  if (t_track_metered) state.block_tracks[3].peaks = {0.25f};
}

TEST(MeterPublication, CarriesTheMaximaOfBlocksTheReaderMissed) {
  testing::RenderRig rig(testing::session_with(48000, tssn::ChannelVariant::Stereo));
  rig.state.mix_block = metered_block;
  rig.engine_tx.send(message::Play{std::nullopt, false, 0, 0, 0});
  {
    std::lock_guard reader(rig.transport->meters_lock);  // a slow reader holds the lock
    rig.render(2 * 2048, 2);
  }
  EXPECT_FALSE(rig.transport->meters.fresh);  // nothing could be published meanwhile
  rig.render(2 * 512, 2);
  MeterTable view;
  {
    std::lock_guard lock(rig.transport->meters_lock);
    ASSERT_TRUE(take_meters(rig.transport->meters, view));
  }
  EXPECT_FLOAT_EQ(view.main.peaks[0], 2048.0f / 10000.0f);  // the block at 2048 was the highest
  EXPECT_EQ(view.tracks.at(3).peaks, std::vector<float>{0.25f});

  t_track_metered = false;  // the track left the session
  rig.engine_tx.send(message::ForgetTracks{{3}});
  rig.render(2 * 512, 2);
  {
    std::lock_guard lock(rig.transport->meters_lock);
    EXPECT_FALSE(rig.transport->meters.tracks.contains(3));
  }

  rig.engine_tx.send(message::Stop{});
  rig.render(8, 2);  // idle: the readings fall to zero and the reader is told
  {
    std::lock_guard lock(rig.transport->meters_lock);
    ASSERT_TRUE(take_meters(rig.transport->meters, view));
  }
  EXPECT_EQ(view.main.peaks, std::vector<float>{0.0f});
}

}  // namespace
}  // namespace tessaphon::playback

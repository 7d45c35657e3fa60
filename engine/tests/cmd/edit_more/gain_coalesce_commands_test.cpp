#include <gtest/gtest.h>

#include <vector>

#include <nlohmann/json.hpp>

#include "cmd/track/track_fixture.hpp"
#include "session_builder.hpp"
#include "tessaphon/engine/core/engine.hpp"

namespace tessaphon::engine {
namespace {

using VolumePoints = std::vector<tssn::AutomationPoint>;

const tssn::AutomationLane* coalesce_volume_lane(const Engine& engine, std::size_t track = 0) {
  return tssn::find_automation_lane(engine.session().tracks[track], tssn::AutoParam{});
}

// Fader at -6 dB; clips at 100..200 (+3 dB), 300..400 (plain) and 500..600 (envelope 0 to -6 dB).
Engine coalesce_engine() {
  auto session = tssn::new_session();
  auto loud = testing::audio_clip(1, 100, 100);
  loud.gain_db = 3.0f;
  auto ramp = testing::audio_clip(3, 500, 100);
  ramp.gain_env = {{0, 0.0f}, {50, -6.0f}};
  auto t = testing::track(1, {loud, testing::audio_clip(2, 300, 100), ramp});
  t.mixer.volume_db = -6.0f;
  session.tracks = {t, testing::track(2, {testing::audio_clip(4, 0, 100)}),
                    testing::track(3, {testing::midi_clip(5, 0, 100)}, tssn::TrackKind::Midi)};
  return engine_new(session);
}

TEST(GainCoalesce, ClipGainFoldsIntoVolumeAndTheVolumeAroundTheClipsStays) {
  Engine engine = coalesce_engine();
  EXPECT_EQ(testing::track_ok(engine, "edit.automation_coalesce_clip_gain_to_volume", {{"tracks", {1, 2}}}),
            (Json{{"clips", 2}}));
  ASSERT_NE(coalesce_volume_lane(engine), nullptr);
  EXPECT_EQ(coalesce_volume_lane(engine)->points,
            (VolumePoints{{99, -6.0f}, {100, -3.0f}, {199, -3.0f}, {200, -6.0f}, {499, -6.0f}, {500, -6.0f},
                          {550, -12.0f}, {599, -12.0f}, {600, -6.0f}}));
  for (std::size_t i = 0; i < 3; ++i) {
    const auto& clip = testing::clip_at(engine.session(), 0, i);
    EXPECT_EQ(clip.gain_db, 0.0f);
    EXPECT_TRUE(clip.gain_env.empty());
  }
  // A track whose clips are all plain keeps no volume lane.
  EXPECT_EQ(coalesce_volume_lane(engine, 1), nullptr);
  EXPECT_EQ(engine.session().tracks[0].mixer.volume_db, -6.0f);
  testing::track_ok(engine, "edit.undo");
  EXPECT_EQ(engine.session(), coalesce_engine().session());
}

TEST(GainCoalesce, VolumeFoldsIntoEveryAudioClipAndTheFaderGoesToZero) {
  Engine engine = coalesce_engine();
  EXPECT_EQ(testing::track_ok(engine, "edit.automation_coalesce_volume_to_clip_gain", {{"tracks", {1, 3}}}),
            (Json{{"clips", 3}}));
  const auto& track = engine.session().tracks[0];
  EXPECT_EQ(track.mixer.volume_db, 0.0f);
  EXPECT_EQ(coalesce_volume_lane(engine), nullptr);
  EXPECT_EQ(testing::clip_at(engine.session(), 0, 0).gain_db, -3.0f);
  EXPECT_EQ(testing::clip_at(engine.session(), 0, 1).gain_db, -6.0f);
  EXPECT_EQ(testing::clip_at(engine.session(), 0, 2).gain_env,
            (std::vector<tssn::GainPoint>{{0, -6.0f}, {50, -12.0f}, {100, -12.0f}}));
  // The MIDI track is not a place for clip gain.
  EXPECT_EQ(engine.session().tracks[2], coalesce_engine().session().tracks[2]);
}

}  // namespace
}  // namespace tessaphon::engine

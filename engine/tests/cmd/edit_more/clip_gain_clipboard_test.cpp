#include <gtest/gtest.h>

#include <vector>

#include <nlohmann/json.hpp>

#include "cmd/track/track_fixture.hpp"
#include "session_builder.hpp"
#include "tessaphon/engine/core/engine.hpp"

namespace tessaphon::engine {
namespace {

using GainPoints = std::vector<tssn::GainPoint>;

// Track 1: a clip at 100..300 whose gain falls from 0 to -12 dB over its first 100 samples and a
// plain -3 dB clip at 1000..2000; track 2: a plain clip at 0..1000; track 3: empty.
Engine gain_clipboard_engine() {
  auto session = tssn::new_session();
  auto falling = testing::audio_clip(5, 100, 200);
  falling.gain_env = {{0, 0.0f}, {100, -12.0f}};
  auto plain = testing::audio_clip(6, 1000, 1000);
  plain.gain_db = -3.0f;
  session.tracks = {testing::track(1, {falling, plain}), testing::track(2, {testing::audio_clip(7, 0, 1000)}),
                    testing::track(3)};
  session.edit.selected_tracks = {1};
  session.edit.selection = {1000, 2000};
  return engine_new(session);
}

TEST(ClipGainClipboard, CopiesTheAbsoluteCurveUnderTheRangePerTrack) {
  Engine engine = gain_clipboard_engine();
  EXPECT_EQ(testing::track_ok(engine, "edit.copy_clip_gain", {{"tracks", {1, 3}}, {"start", 50}, {"end", 250}}),
            (Json{{"points", 3}, {"length", 200}}));
  ASSERT_EQ(engine.clipboard.clip_gain.size(), 2u);
  EXPECT_EQ(engine.clipboard.clip_gain[0], (GainPoints{{50, 0.0f}, {150, -12.0f}, {199, -12.0f}}));
  EXPECT_TRUE(engine.clipboard.clip_gain[1].empty());
  EXPECT_FALSE(engine.clipboard.automation_only);
  // A one-sample overlap gives one point: its first and last points coincide.
  testing::track_ok(engine, "edit.copy_clip_gain", {{"tracks", {1}}, {"start", 299}, {"end", 400}});
  EXPECT_EQ(engine.clipboard.clip_gain[0], (GainPoints{{0, -12.0f}}));
}

TEST(ClipGainClipboard, PasteReplacesTheGainInsideTheSpanOnly) {
  Engine engine = gain_clipboard_engine();
  testing::track_ok(engine, "edit.copy_clip_gain", {{"tracks", {1}}, {"start", 1000}, {"end", 1200}});
  EXPECT_EQ(engine.clipboard.clip_gain[0], (GainPoints{{0, -3.0f}, {199, -3.0f}}));
  // One copied list goes to every target track in turn.
  EXPECT_EQ(testing::track_ok(engine, "edit.paste_clip_gain", {{"tracks", {2, 3}}, {"at", 400}}), (Json{{"clips", 1}}));
  const auto& clip = testing::clip_at(engine.session(), 1, 0);
  EXPECT_EQ(clip.gain_db, 0.0f);
  EXPECT_EQ(clip.gain_env, (GainPoints{{0, 0.0f}, {399, 0.0f}, {400, -3.0f}, {599, -3.0f}, {600, 0.0f}, {1000, 0.0f}}));
  // A flat curve landing on a whole clip becomes a plain gain.
  testing::track_ok(engine, "edit.copy_clip_gain", {{"tracks", {1}}, {"start", 1000}, {"end", 2000}});
  testing::track_ok(engine, "edit.paste_clip_gain", {{"tracks", {2}}, {"at", 0}});
  EXPECT_EQ(testing::clip_at(engine.session(), 1, 0).gain_db, -3.0f);
  EXPECT_TRUE(testing::clip_at(engine.session(), 1, 0).gain_env.empty());
  testing::track_ok(engine, "edit.undo");
  testing::track_ok(engine, "edit.undo");
  EXPECT_EQ(testing::clip_at(engine.session(), 1, 0), gain_clipboard_engine().session().tracks[1].playlists[0].clips[0]);
}

TEST(ClipGainClipboard, CutCopiesThenClearsTheSelectedClips) {
  Engine engine = gain_clipboard_engine();
  EXPECT_EQ(testing::track_ok(engine, "edit.cut_clip_gain"), (Json{{"clips", 1}}));
  EXPECT_EQ(engine.clipboard.clip_gain.at(0), (GainPoints{{0, -3.0f}, {999, -3.0f}}));
  EXPECT_EQ(testing::clip_at(engine.session(), 0, 1).gain_db, 0.0f);
  testing::track_ok(engine, "edit.undo");
  EXPECT_EQ(testing::clip_at(engine.session(), 0, 1).gain_db, -3.0f);
}

}  // namespace
}  // namespace tessaphon::engine

#include <gtest/gtest.h>

#include <string>

#include <nlohmann/json.hpp>

#include "cmd/track/track_fixture.hpp"
#include "session_builder.hpp"

namespace tessaphon::engine {
namespace {

TEST(Consolidate, MergesMidiRendersAudioAndLeavesVideoAlone) {
  auto session = tssn::new_session();
  auto video = testing::audio_clip(30, 0, 1000, 0);
  video.content.kind = tssn::ClipContent::Kind::Video;
  session.tracks = {testing::track(1, {}, tssn::TrackKind::Audio),
                    testing::track(2, {testing::midi_clip(20, 0, 400), testing::midi_clip(21, 500, 400)},
                                   tssn::TrackKind::Midi),
                    testing::track(3, {video}, tssn::TrackKind::Video)};
  session.next_id = 100;
  Engine engine = engine_new(session);
  EXPECT_EQ(testing::track_ok(engine, "edit.consolidate", {{"tracks", {1, 2, 3}}, {"start", -50}, {"end", 1000}}),
            (Json{{"consolidated", 2}}));
  EXPECT_EQ(testing::clip_layout(engine.session(), 2), (testing::ClipLayout{{30, 0, 1000}}));
  EXPECT_EQ(testing::clip_layout(engine.session(), 0).size(), 1u);
  EXPECT_EQ(testing::clip_layout(engine.session(), 1).size(), 1u);
}

TEST(Consolidate, RefusesALockedClipOrAnEmptyRange) {
  struct Case {
    const char* command;
    Json params;
    std::string text;
  };
  const Case cases[] = {
      {"edit.consolidate", {{"tracks", {1}}, {"start", 10}, {"end", 10}}, "bad parameters for `edit.consolidate`: selection is empty"},
      {"edit.consolidate", {{"tracks", {1}}, {"start", 0}, {"end", 200}},
       "bad parameters for `edit.consolidate`: the range holds a time- or edit-locked clip; unlock it first"},
  };
  testing::expect_refusals_change_nothing(cases, [] {
    auto session = tssn::new_session();
    auto locked = testing::audio_clip(5, 100, 50);
    locked.edit_locked = true;
    session.tracks = {testing::track(1, {locked})};
    return engine_new(session);
  });
  // A locked clip that only touches the range start passes.
  auto session = tssn::new_session();
  auto locked = testing::audio_clip(5, 0, 100);
  locked.time_locked = true;
  session.tracks = {testing::track(1, {locked})};
  Engine engine = engine_new(session);
  EXPECT_EQ(testing::track_ok(engine, "edit.consolidate", {{"tracks", {1}}, {"start", 100}, {"end", 200}}),
            (Json{{"consolidated", 1}}));
}

TEST(ClipEffectsRender, ClearsEffectsEvenOnClipsItCannotRender) {
  auto session = tssn::new_session();
  session.tracks = {testing::track(2, {testing::midi_clip(4, 0, 1000)}, tssn::TrackKind::Midi)};
  session.edit.values["clip_fx.4.gain"] = -3.0;
  session.edit.flags.insert("clip_fx.bypass.4");
  Engine engine = engine_new(session);
  EXPECT_EQ(testing::track_ok(engine, "clip.effects_render", {{"clips", {4}}}), (Json{{"rendered", 0}}));
  EXPECT_TRUE(engine.session().edit.values.empty());
  EXPECT_FALSE(engine.session().edit.flags.contains("clip_fx.bypass.4"));
}

}  // namespace
}  // namespace tessaphon::engine

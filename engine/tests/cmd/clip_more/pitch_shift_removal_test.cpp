#include <gtest/gtest.h>

#include "cmd/clip/clip_fixture.hpp"

namespace tessaphon::engine {
namespace {

using testing::clip_with_id;
using testing::track_ok;

TEST(RemovePitchShift, OnlyVariSpeedAudioIsRenderedAndEveryPitchSettingIsForgotten) {
  Engine engine = testing::clip_engine();
  const std::uint64_t tone = engine.session().tracks[0].playlists[0].clips.get()[0].content.source;
  tssn::find_active_clip(engine.session_mut(), 101)->stretch = 2.0;
  tssn::find_active_clip(engine.session_mut(), 102)->stretch = 1.0 + 1e-12;
  engine.session_mut().edit.values["clip.pitch.101"] = 3.0;
  engine.session_mut().edit.values["clip.pitch.301"] = -2.0;
  const auto sources = engine.session().sources.size();

  EXPECT_EQ(track_ok(engine, "clip.remove_pitch_shift", {{"clips", {101, 102, 301}}}), (Json{{"clips", 1}}));

  const tssn::Clip& rendered = clip_with_id(engine, 101);
  ASSERT_EQ(engine.session().sources.size(), sources + 1);
  EXPECT_EQ(rendered.content.source, engine.session().sources.back().id);
  EXPECT_EQ(rendered.content.offset, 0);
  EXPECT_EQ(rendered.stretch, 1.0);
  EXPECT_EQ(rendered.length, 1000);
  EXPECT_EQ(rendered.start, 0);
  EXPECT_EQ(clip_with_id(engine, 102).content.source, tone);
  EXPECT_FALSE(engine.session().edit.values.contains("clip.pitch.101"));
  EXPECT_FALSE(engine.session().edit.values.contains("clip.pitch.301"));

  track_ok(engine, "edit.undo");
  EXPECT_EQ(clip_with_id(engine, 101).stretch, 2.0);
  EXPECT_EQ(clip_with_id(engine, 101).content.source, tone);
  EXPECT_EQ(engine.session().edit.values.at("clip.pitch.101"), 3.0);
}

}  // namespace
}  // namespace tessaphon::engine

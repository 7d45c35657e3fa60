#include "tessaphon/engine/edit/separate_heal.hpp"

#include <gtest/gtest.h>

#include "session_builder.hpp"
#include "tessaphon/engine/edit/timeline_edit.hpp"

namespace tessaphon::engine {
namespace {

using testing::audio_clip;
using testing::clip_at;
using testing::clip_layout;
using testing::ClipLayout;
using testing::track;

TEST(SeparateAtPositions, CutsOncePerInsidePositionWithIdsCountingDown) {
  struct Case {
    const char* what;
    std::vector<std::int64_t> positions;
    std::size_t cuts;
    ClipLayout after;
  };
  const Case cases[] = {
      {"three cuts, ids handed out from the top", {750, 250, 500}, 3,
       {{1, 0, 250}, {12, 250, 250}, {11, 500, 250}, {10, 750, 250}, {2, 2000, 100}}},
      {"edges and repeats", {0, 1000, 500, 500, 2000, 2100}, 1, {{1, 0, 500}, {10, 500, 500}, {2, 2000, 100}}},
      {"nothing inside", {1500, 3000}, 0, {{1, 0, 1000}, {2, 2000, 100}}},
  };
  for (const auto& c : cases) {
    auto session = tssn::new_session();
    session.next_id = 10;
    auto locked = audio_clip(1, 0, 1000);
    locked.time_locked = true;  // cut all the same
    locked.auto_name = 3;
    session.auto_names[3] = {"Keep", 1, 0, "", 0};
    session.tracks = {track(1, {locked, audio_clip(2, 2000, 100)})};
    EXPECT_EQ(separate_at_positions(session, 1, c.positions), c.cuts) << c.what;
    EXPECT_EQ(clip_layout(session), c.after) << c.what;
    for (const auto& clip : session.tracks[0].playlists[0].clips) {
      if (clip.id != 2) EXPECT_EQ(clip.name, "Clip 1") << c.what;  // no automatic renaming
    }
  }
}

tssn::Session healing_session(std::vector<tssn::Clip> clips) {
  auto session = tssn::new_session();
  session.next_id = 100;
  session.sources.push_back(tssn::Source{.id = 1, .frames = 100000});
  session.tracks = {track(1, std::move(clips))};
  return session;
}

TEST(HealClips, JoinsContinuingMaterialOnly) {
  auto moved = audio_clip(2, 1200, 500);
  moved.content.offset = 1500;  // material does not continue
  auto gap = audio_clip(2, 1200, 500);
  gap.content.offset = 1200;
  auto overlapping = audio_clip(2, 900, 500);
  overlapping.content.offset = 900;
  auto video = audio_clip(2, 1000, 500);
  video.content.kind = tssn::ClipContent::Kind::Video;
  auto first_video = audio_clip(1, 0, 1000);
  first_video.content.kind = tssn::ClipContent::Kind::Video;
  auto louder = audio_clip(2, 1000, 500);
  louder.content.offset = 1000;
  louder.gain_db = 1.0f;
  struct Case {
    const char* what;
    std::vector<tssn::Clip> clips;
    std::int64_t start, end;
    std::size_t joins;
  };
  const Case cases[] = {
      {"a gap whose offset matches is filled", {audio_clip(1, 0, 1000), gap}, 0, 5000, 1},
      {"a moved piece is not joined", {audio_clip(1, 0, 1000), moved}, 0, 5000, 0},
      {"a crossfade is never joined", {audio_clip(1, 0, 1000), overlapping}, 0, 5000, 0},
      {"video is never joined", {first_video, video}, 0, 5000, 0},
      {"different gains", {audio_clip(1, 0, 1000), louder}, 0, 5000, 0},
      {"the joint lies before the range", {audio_clip(1, 0, 1000), gap}, 1300, 5000, 0},
      {"the joint lies after the range", {audio_clip(1, 0, 1000), gap}, 0, 900, 0},
  };
  for (const auto& c : cases) {
    auto session = healing_session(c.clips);
    EXPECT_EQ(heal_clips(session, 1, c.start, c.end), c.joins) << c.what;
    if (c.joins == 1) EXPECT_EQ(clip_layout(session), (ClipLayout{{1, 0, 1700}})) << c.what;
  }
}

TEST(HealClips, UndoesASplitAndAChainOfThem) {
  auto clip = audio_clip(1, 0, 3000);
  clip.fade_in.len = 100;
  clip.fade_out.len = 200;
  auto session = healing_session({clip});
  separate_at(session, 1, 1000);
  separate_at(session, 1, 2000);
  EXPECT_EQ(heal_clips(session, 1, 0, 3000), 2u);
  ASSERT_EQ(session.tracks[0].playlists[0].clips.size(), 1u);
  EXPECT_EQ(clip_at(session, 0, 0), clip);  // the same clip as before the splits
}

TEST(HealClips, KeepsEachSideOfTheGainEnvelope) {
  auto left = audio_clip(1, 0, 1000);
  left.gain_env = {{0, -6.0f}, {999, -6.0f}};
  auto right = audio_clip(2, 1000, 1000);
  right.content.offset = 1000;
  auto session = healing_session({left, right});
  EXPECT_EQ(heal_clips(session, 1, 0, 2000), 1u);
  const auto& env = clip_at(session, 0, 0).gain_env;
  // The right side read 0 dB and still does from the joint on.
  ASSERT_EQ(env.size(), 3u);
  EXPECT_EQ(env[1].position, 999);
  EXPECT_EQ(env[2].position, 1000);
  EXPECT_EQ(env[2].value, 0.0f);
}

}  // namespace
}  // namespace tessaphon::engine

// The Video track's start, the Video Track Online setting and the movie list.
#include "tessaphon/engine/cmd/video/video_commands.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "cmd/clip/clip_fixture.hpp"
#include "scratch_folder.hpp"

namespace tessaphon::engine {
namespace {

using testing::clip_with_id;
using testing::track_ok;

tssn::Clip video_clip(std::uint64_t id, std::int64_t start, std::uint64_t movie = 50) {
  tssn::Clip clip = testing::audio_clip(id, start, 24000);
  clip.content.kind = tssn::ClipContent::Kind::Video;
  clip.content.source = movie;
  return clip;
}

// The clip scene with a Video track "Picture" holding video clips 401 at 48000 and 402 at 96000 and
// the audio clip 403 at 60000.
Engine video_engine() {
  auto scene = testing::clip_scene();
  const auto picture = testing::add_test_track(scene.session, tssn::TrackKind::Video, "Picture");
  testing::put_clips(scene.session, picture,
                     {video_clip(401, 48000), testing::audio_clip(403, 60000, 100, scene.tone), video_clip(402, 96000)});
  return engine_new(std::move(scene.session));
}

std::uint64_t picture_track(const Engine& engine) {
  for (const auto& track : engine.session().tracks) {
    if (track.name == "Picture") return track.id;
  }
  return 0;
}

TEST(VideoOffset, EveryClipMovesSoTheEarliestVideoClipStartsAtTheGivenPosition) {
  struct Case {
    Json at;
    std::int64_t start, moved_by;
    std::int64_t first, audio, second;
  };
  const Case cases[] = {
      {96000, 96000, 48000, 96000, 108000, 144000},
      {12000, 12000, -36000, 12000, 24000, 60000},
      {-10, 0, -48000, 0, 12000, 48000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.at.dump());
    Engine engine = video_engine();
    EXPECT_EQ(track_ok(engine, "video.offset", {{"at", c.at}}),
              (Json{{"track", picture_track(engine)}, {"start", c.start}, {"moved_by", c.moved_by}}));
    EXPECT_EQ(clip_with_id(engine, 401).start, c.first);
    EXPECT_EQ(clip_with_id(engine, 403).start, c.audio);
    EXPECT_EQ(clip_with_id(engine, 402).start, c.second);
  }
}

TEST(VideoOffset, AClipThatWouldGoBeforeZeroStopsThere) {
  Engine engine = video_engine();
  tssn::find_track(engine.session_mut().tracks, picture_track(engine))->playlists[0].clips.mut()[1].start = 100;
  // The audio clip, now before the picture, would go to -47900.
  track_ok(engine, "video.offset", {{"track", "Picture"}, {"at", 0}});
  EXPECT_EQ(clip_with_id(engine, 403).start, 0);
  EXPECT_EQ(clip_with_id(engine, 401).start, 0);
  EXPECT_EQ(testing::playlist_ids(engine, picture_track(engine)), (std::vector<std::uint64_t>{401, 403, 402}));
}

TEST(VideoOnline, TogglesAndSetsTheSettingWithoutAnUndoStep) {
  Engine engine = video_engine();
  EXPECT_EQ(track_ok(engine, "video.online"), (Json{{"value", false}}));
  EXPECT_TRUE(engine.session().edit.flags.contains("video.offline"));
  EXPECT_EQ(track_ok(engine, "video.online"), (Json{{"value", true}}));
  EXPECT_EQ(track_ok(engine, "video.online", {{"value", true}}), (Json{{"value", true}}));
  EXPECT_FALSE(engine.session().edit.flags.contains("video.offline"));
  EXPECT_TRUE(engine.undo_stack.empty());
}

TEST(VideoList, MoviesAreListedWithTheirClipsAndWhetherTheirFileIsThere) {
  testing::ScratchFolder folder;
  testing::write_text(folder / "Cut.mov", "movie");
  Engine engine = video_engine();
  EXPECT_EQ(track_ok(engine, "video.list"), (Json{{"videos", Json::array()}, {"online", true}}));
  auto& videos = engine.session_mut().videos;
  videos.push_back({.id = 50, .name = "Cut", .path = (folder / "Cut.mov").string(), .width = 1920, .height = 1080,
                    .frame_rate = 24.0, .duration = NAN, .codec = "h264"});
  videos.push_back({.id = 51, .name = "Gone", .path = folder.path().string(), .frame_rate = INFINITY});
  track_ok(engine, "video.online", {{"value", false}});
  const Json listed = track_ok(engine, "video.list");
  EXPECT_EQ(listed["online"], false);
  ASSERT_EQ(listed["videos"].size(), 2u);
  EXPECT_EQ(listed["videos"][0], (Json{{"id", 50}, {"name", "Cut"}, {"path", (folder / "Cut.mov").string()},
                                       {"width", 1920}, {"height", 1080}, {"frame_rate", 24.0},
                                       {"duration", nullptr}, {"codec", "h264"}, {"clips", 2},
                                       {"file_found", true}, {"offline", nullptr}}));
  EXPECT_EQ(listed["videos"][1]["file_found"], false);  // a folder is no movie file
  EXPECT_EQ(listed["videos"][1]["frame_rate"], nullptr);
  EXPECT_EQ(listed["videos"][1]["clips"], 0);
}

}  // namespace
}  // namespace tessaphon::engine

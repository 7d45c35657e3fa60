// Locks, ratings, colours, names, clip groups and stacking order of clips.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "cmd/clip/clip_fixture.hpp"

namespace tessaphon::engine {
namespace {

using testing::clip_with_id;
using testing::track_ok;

TEST(ClipAttributes, ALockToggleLocksAMixedSelectionAndUnlocksAnAllLockedOne) {
  Engine engine = testing::clip_engine();
  track_ok(engine, "clip.edit_lock", {{"clip", 102}, {"value", true}});
  EXPECT_EQ(track_ok(engine, "clip.edit_lock", {{"clips", {101, 102}}}), (Json{{"value", true}, {"clips", 2}}));
  EXPECT_TRUE(clip_with_id(engine, 101).edit_locked);
  EXPECT_EQ(track_ok(engine, "clip.edit_lock", {{"clips", {101, 102}}}), (Json{{"value", false}, {"clips", 2}}));
  EXPECT_FALSE(clip_with_id(engine, 102).edit_locked);
  // A clip that is not there counts as unlocked, so the toggle locks.
  EXPECT_EQ(track_ok(engine, "clip.time_lock", {{"clips", {999}}}), (Json{{"value", true}, {"clips", 1}}));
  track_ok(engine, "clip.time_lock", {{"clips", {101, 103}}, {"value", true}});
  EXPECT_EQ(track_ok(engine, "clip.time_lock", {{"clips", {101, 103}}}), (Json{{"value", false}, {"clips", 2}}));
  EXPECT_FALSE(clip_with_id(engine, 101).edit_locked);  // the other lock is left alone
}

TEST(ClipAttributes, RatingsAndColoursAreReadForgivingly) {
  struct RatingCase {
    Json given;
    int stored;
  };
  const RatingCase ratings[] = {{7, 5}, {-2, 0}, {3.5, 4}, {"3", 0}, {nullptr, 0}, {2, 2}};
  for (const auto& c : ratings) {
    Engine engine = testing::clip_engine();
    Json params{{"clip", 101}};
    if (!c.given.is_null()) params["rating"] = c.given;
    EXPECT_EQ(track_ok(engine, "clip.rating", params), (Json{{"rating", c.stored}})) << c.given.dump();
    EXPECT_EQ(clip_with_id(engine, 101).rating, c.stored) << c.given.dump();
  }
  struct ColorCase {
    Json given;
    std::optional<tssn::Rgb> stored;
  };
  const ColorCase colors[] = {{{300, 12.0, -5, 9}, tssn::Rgb{255, 0, 0}},
                              {Json::array(), tssn::Rgb{0, 0, 0}},
                              {{10, 20}, tssn::Rgb{10, 20, 0}},
                              {nullptr, std::nullopt},
                              {"red", std::nullopt}};
  for (const auto& c : colors) {
    Engine engine = testing::clip_engine();
    engine.session_mut().tracks.front().playlists[0].clips.mut()[0].color = tssn::Rgb{1, 2, 3};
    EXPECT_EQ(track_ok(engine, "clip.color", {{"clip", 101}, {"color", c.given}}), Json::object());
    EXPECT_EQ(clip_with_id(engine, 101).color, c.stored) << c.given.dump();
  }
}

TEST(ClipAttributes, NamesAreTrimmedOnRenameAndKeptAsGivenOnCapture) {
  Engine engine = testing::clip_engine();
  EXPECT_EQ(track_ok(engine, "clip.rename", {{"clips", {101, 999}}, {"name", "\u2003 Riff \n"}}), (Json{{"clips", 2}}));
  EXPECT_EQ(clip_with_id(engine, 101).name, "Riff");
  track_ok(engine, "clip.capture", {{"clip", 102}});
  EXPECT_EQ(clip_with_id(engine, 102).name, "Captured");
  track_ok(engine, "clip.capture", {{"clip", 102}, {"name", ""}});
  EXPECT_EQ(clip_with_id(engine, 102).name, "");
  track_ok(engine, "clip.capture", {{"clip", 103}, {"name", " x "}});
  EXPECT_EQ(clip_with_id(engine, 103).name, " x ");
}

TEST(ClipAttributes, GroupsShareOneNewIdAndUngroupingAllReachesEveryPlaylist) {
  Engine engine = testing::clip_engine();
  EXPECT_EQ(track_ok(engine, "clip.group", {{"clips", {101, 201, 999}}}), (Json{{"group", 1000}}));
  EXPECT_EQ(engine.session().next_id, 1001u);
  EXPECT_EQ(clip_with_id(engine, 101).group, 1000u);
  EXPECT_EQ(clip_with_id(engine, 201).group, 1000u);
  track_ok(engine, "clip.ungroup", {{"clip", 101}});
  EXPECT_FALSE(clip_with_id(engine, 101).group);
  EXPECT_EQ(clip_with_id(engine, 201).group, 1000u);

  // A grouped clip on a playlist that is not shown.
  auto& bass = *tssn::find_track(engine.session_mut().tracks, 2);
  bass.playlists.push_back(tssn::Playlist{"Bass.01", {testing::audio_clip(202, 0, 10)}});
  bass.playlists.back().clips.mut()[0].group = 7;
  track_ok(engine, "clip.ungroup_all");
  EXPECT_FALSE(clip_with_id(engine, 201).group);
  EXPECT_FALSE(tssn::find_track(engine.session().tracks, 2)->playlists.back().clips[0].group);
}

TEST(ClipAttributes, StackingMovesTheChosenClipsToEitherEndInTheirOrder) {
  Engine engine = testing::clip_engine();
  testing::put_clips(engine.session_mut(), 1, {testing::audio_clip(104, 6000, 10)});
  track_ok(engine, "clip.bring_to_front", {{"clips", {103, 101}}});
  EXPECT_EQ(testing::playlist_ids(engine, 1), (std::vector<std::uint64_t>{102, 104, 101, 103}));
  track_ok(engine, "clip.send_to_back", {{"clips", {103, 104}}});
  EXPECT_EQ(testing::playlist_ids(engine, 1), (std::vector<std::uint64_t>{104, 103, 102, 101}));
}

}  // namespace
}  // namespace tessaphon::engine

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "cmd/track/track_fixture.hpp"
#include "session_builder.hpp"
#include "tessaphon/engine/core/engine.hpp"

namespace tessaphon::engine {
namespace {

using testing::ClipLayout;

ClipLayout playlist_layout(const tssn::Track& track, std::size_t playlist) {
  ClipLayout layout;
  for (const auto& c : track.playlists.at(playlist).clips) layout.emplace_back(c.id, c.start, c.length);
  return layout;
}

// Track 1 "Gtr": playlists Gtr (main: clips at 0..1000, 2000..2500 (locked) and 3000..3100) and
// Gtr.02; an aux track 2.
Engine playlist_copy_engine(tssn::EditMode mode = tssn::EditMode::Slip, bool lock = true) {
  auto session = tssn::new_session();
  auto locked = testing::audio_clip(2, 2000, 500);
  locked.edit_locked = lock;
  auto gtr = testing::track(1, {testing::audio_clip(1, 0, 1000), locked, testing::audio_clip(3, 3000, 100)});
  gtr.name = "Gtr";
  gtr.playlists[0].name = "Gtr";
  gtr.playlists.push_back({"Gtr.02", {}});
  session.tracks = {gtr, testing::track(2, {}, tssn::TrackKind::Aux)};
  session.edit.edit_mode = mode;
  session.next_id = 50;
  return engine_new(session);
}

TEST(PlaylistCopy, MoveToNewPlaylistTakesTheRangeOffTheMain) {
  struct Case {
    tssn::EditMode mode;
    bool lock;
    std::int64_t end;
    ClipLayout main;
  };
  const Case cases[] = {
      // The locked clip is not moved: it stays on the main playlist.
      {tssn::EditMode::Slip, true, 2200, {{1, 0, 500}, {2, 2000, 500}, {3, 3000, 100}}},
      {tssn::EditMode::Slip, false, 1500, {{1, 0, 500}, {2, 2000, 500}, {3, 3000, 100}}},
      {tssn::EditMode::Shuffle, false, 1500, {{1, 0, 500}, {2, 1000, 500}, {3, 2000, 100}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.end);
    Engine engine = playlist_copy_engine(c.mode, c.lock);
    EXPECT_EQ(
        testing::track_ok(engine, "edit.move_to_new_playlist", {{"tracks", {1, 2}}, {"start", 500}, {"end", c.end}}),
        (Json{{"tracks", Json::array({Json{{"track", 1}, {"playlist", 2}}})}}));
    const auto& track = engine.session().tracks[0];
    ASSERT_EQ(track.playlists.size(), 3u);
    EXPECT_EQ(track.playlists[2].name, "Gtr.03");
    EXPECT_EQ(track.active_playlist, 0u);
    EXPECT_EQ(playlist_layout(track, 2).at(0), std::make_tuple(std::uint64_t{50}, std::int64_t{500}, std::int64_t{500}));
    EXPECT_EQ(playlist_layout(track, 0), c.main);
    testing::track_ok(engine, "edit.undo");
    EXPECT_EQ(engine.session(), playlist_copy_engine(c.mode, c.lock).session());
  }
}

TEST(PlaylistCopy, CopyToDuplicateGivesEveryClipANewId) {
  Engine engine = playlist_copy_engine();
  testing::track_ok(engine, "edit.copy_to_duplicate_playlist", {{"tracks", {1}}, {"start", 0}, {"end", 100}});
  const auto& track = engine.session().tracks[0];
  // Copies 50..52 of the main clips; 53 is the copied range placed over them, which splits 50
  // and leaves its right part under the next free id.
  EXPECT_EQ(playlist_layout(track, 2), (ClipLayout{{53, 0, 100}, {54, 100, 900}, {51, 2000, 500}, {52, 3000, 100}}));
  EXPECT_EQ(playlist_layout(track, 0), playlist_layout(playlist_copy_engine().session().tracks[0], 0));
}

TEST(PlaylistCopy, CopyToTargetNeedsADesignatedOtherPlaylist) {
  Engine engine = playlist_copy_engine();
  engine.session_mut_quiet().edit.values["playlist.target.1"] = 1.0;
  testing::track_ok(engine, "edit.copy_to_target_playlist", {{"tracks", {1}}, {"start", 3000}, {"end", 3050}});
  EXPECT_EQ(playlist_layout(engine.session().tracks[0], 1), (ClipLayout{{50, 3000, 50}}));
}

}  // namespace
}  // namespace tessaphon::engine

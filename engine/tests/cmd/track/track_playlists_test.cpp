// New, duplicated and selected playlists, dropping the unused ones, and the target and recent
// marks.
#include "tessaphon/engine/cmd/track/track_playlists.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include <nlohmann/json.hpp>

#include "cmd/track/track_fixture.hpp"
#include "session_builder.hpp"

namespace tessaphon::engine {
namespace {

using testing::add_test_track;
using testing::track_ok;
using testing::track_refusal;

Engine playlist_engine() {
  auto session = tssn::new_session();
  add_test_track(session, tssn::TrackKind::Audio, "Lead Vox");
  add_test_track(session, tssn::TrackKind::Audio, "Gtr");
  session.tracks[0].playlists[0].clips = std::vector<tssn::Clip>{testing::audio_clip(50, 0, 100)};
  session.next_id = 100;
  return engine_new(std::move(session));
}

TEST(TrackPlaylists, NewPlaylistsAreNumberedAfterTheTrack) {
  Engine engine = playlist_engine();
  for (int i = 0; i < 99; ++i) track_ok(engine, "track.playlist_new", {{"track", "Lead Vox"}});
  const auto& playlists = engine.session().tracks[0].playlists;
  EXPECT_EQ(playlists[1].name, "Lead Vox.02");
  EXPECT_EQ(playlists[9].name, "Lead Vox.10");
  EXPECT_EQ(playlists[99].name, "Lead Vox.100");
  EXPECT_EQ(engine.session().tracks[0].active_playlist, 99u);
  EXPECT_TRUE(playlists[99].clips.empty());

  EXPECT_EQ(track_ok(engine, "track.playlist_new", {{"tracks", {"Gtr", "Lead Vox"}}, {"name", "Alt"}}),
            Json({{"tracks", {2, 1}}}));
  EXPECT_EQ(engine.session().tracks[1].playlists.back().name, "Alt");
  EXPECT_EQ(engine.session().tracks[0].playlists.back().name, "Alt");
}

TEST(TrackPlaylists, ADuplicateCopiesTheActiveClipsUnderNewIds) {
  Engine engine = playlist_engine();
  track_ok(engine, "track.playlist_duplicate", {{"track", "Lead Vox"}});
  const auto& track = engine.session().tracks[0];
  ASSERT_EQ(track.playlists.size(), 2u);
  EXPECT_EQ(track.active_playlist, 1u);
  ASSERT_EQ(track.playlists[1].clips.size(), 1u);
  EXPECT_EQ(track.playlists[1].clips[0].id, 100u);
  EXPECT_EQ(track.playlists[0].clips[0].id, 50u);
  EXPECT_EQ(track.playlists[1].clips[0].start, track.playlists[0].clips[0].start);
}

TEST(TrackPlaylists, SelectByIndexOrNameAndDropTheUnused) {
  Engine engine = playlist_engine();
  track_ok(engine, "track.playlist_new", {{"tracks", {"Lead Vox", "Gtr"}}});
  track_ok(engine, "track.playlist_new", {{"track", "Lead Vox"}, {"name", "Keep"}});
  EXPECT_EQ(track_ok(engine, "track.playlist_select", {{"track", "Lead Vox"}, {"index", 0}, {"name", "Keep"}}), Json::object());
  EXPECT_EQ(engine.session().tracks[0].active_playlist, 0u);
  track_ok(engine, "track.playlist_select", {{"track", "Lead Vox"}, {"index", -1}, {"name", "Keep"}});
  EXPECT_EQ(engine.session().tracks[0].active_playlist, 2u);
  // Only Lead Vox has "Keep": the whole command is refused and Gtr stays as it was.
  EXPECT_EQ(track_refusal(engine, "track.playlist_select", {{"tracks", {"Gtr", "Lead Vox"}}, {"name", "Keep"}}),
            "bad parameters for `track.playlist_select`: no such playlist");
  EXPECT_EQ(engine.session().tracks[1].active_playlist, 1u);

  track_ok(engine, "track.playlist_select", {{"track", "Lead Vox"}, {"index", 1}});
  EXPECT_EQ(track_ok(engine, "track.playlist_delete_unused", {{"tracks", {"Lead Vox", "Gtr"}}}), Json({{"deleted", 3}}));
  const auto& lead = engine.session().tracks[0];
  ASSERT_EQ(lead.playlists.size(), 1u);
  EXPECT_EQ(lead.playlists[0].name, "Lead Vox.02");
  EXPECT_EQ(lead.active_playlist, 0u);
  EXPECT_EQ(track_ok(engine, "track.playlist_delete_unused", {{"track", "Gtr"}}), Json({{"deleted", 0}}));
}

TEST(PlaylistMarks, MarksCountWhenFiniteNotNegativeAndInRange) {
  auto session = tssn::new_session();
  const auto id = add_test_track(session, tssn::TrackKind::Audio, "A");
  session.tracks[0].playlists.resize(3);
  const std::pair<double, std::optional<std::uint64_t>> cases[] = {
      {1.9, 1},
      {-0.0, 0},
      {-0.5, std::nullopt},
      {std::numeric_limits<double>::infinity(), std::nullopt},
      {std::nan(""), std::nullopt},
      {3.0, std::nullopt},
  };
  for (const auto& [mark, index] : cases) {
    session.edit.values["playlist.target." + std::to_string(id)] = mark;
    EXPECT_EQ(target_playlist(session, id), index) << mark;
  }
  EXPECT_EQ(target_playlist(session, 999), std::nullopt);
}

TEST(PlaylistMarks, DesignateShowAndToggleSwapBetweenTwoPlaylists) {
  auto session = tssn::new_session();
  add_test_track(session, tssn::TrackKind::Audio, "A");
  add_test_track(session, tssn::TrackKind::Audio, "B");
  session.tracks[0].playlists.resize(6);
  session.tracks[1].playlists.resize(3);
  Engine engine = engine_new(std::move(session));

  EXPECT_EQ(track_refusal(engine, "track.designate_target_playlist", {{"tracks", {"A", "B"}}, {"index", 5}}),
            "bad parameters for `track.designate_target_playlist`: no such playlist");
  EXPECT_TRUE(engine.session().edit.values.empty());
  EXPECT_EQ(track_ok(engine, "track.designate_target_playlist", {{"track", "A"}, {"index", 3}}),
            Json({{"tracks", {{{"target", 3}, {"track", 1}}}}}));
  EXPECT_EQ(track_ok(engine, "track.designate_target_playlist", {{"track", "B"}, {"index", nullptr}}),
            Json({{"tracks", {{{"target", 0}, {"track", 2}}}}}));

  EXPECT_EQ(track_ok(engine, "track.show_target_playlist", {{"tracks", {"A", "B"}}}), Json({{"shown", 1}}));
  EXPECT_EQ(engine.session().tracks[0].active_playlist, 3u);
  EXPECT_EQ(track_ok(engine, "track.toggle_recent_playlist", {{"track", "A"}}), Json({{"toggled", 1}}));
  EXPECT_EQ(engine.session().tracks[0].active_playlist, 0u);
  EXPECT_EQ(engine.session().edit.values.at("playlist.recent.1"), 3.0);
  track_ok(engine, "track.toggle_recent_playlist", {{"track", "A"}});
  EXPECT_EQ(engine.session().tracks[0].active_playlist, 3u);
  EXPECT_EQ(track_ok(engine, "track.show_target_playlist", {{"track", "A"}}), Json({{"shown", 0}}));
  EXPECT_EQ(track_ok(engine, "track.toggle_recent_playlist", {{"track", "B"}}), Json({{"toggled", 0}}));
}

}  // namespace
}  // namespace tessaphon::engine

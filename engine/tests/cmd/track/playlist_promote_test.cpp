// Promoting a range of an alternate playlist into the active one.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "cmd/track/track_fixture.hpp"
#include "session_builder.hpp"

namespace tessaphon::engine {
namespace {

using testing::audio_clip;
using testing::clip_layout;
using testing::ClipLayout;
using testing::track_ok;
using testing::track_refusal;

// Track "Gtr" (id 1): playlist 0, active, holds clips 5 (0 .. 1,000) and 6 (3,000 .. 4,000);
// playlist 1 holds clip 7 (500 .. 2,500, 100 samples into its source); playlist 2 is empty.
Engine promote_engine() {
  auto session = tssn::new_session();
  session.next_id = 100;
  session.tracks = {testing::track(1, {audio_clip(5, 0, 1000), audio_clip(6, 3000, 1000)})};
  session.tracks[0].name = "Gtr";
  auto alternate = audio_clip(7, 500, 2000);
  alternate.content.offset = 100;
  session.tracks[0].playlists.push_back(tssn::Playlist{"Gtr.02", std::vector<tssn::Clip>{alternate}});
  session.tracks[0].playlists.push_back(tssn::Playlist{"Gtr.03", {}});
  return engine_new(std::move(session));
}

TEST(TrackPlaylistPromote, CopiesTheRangeOverTheActivePlaylistInPlace) {
  struct Case {
    Json params;
    Json answer;
    ClipLayout layout;
    std::int64_t promoted_offset;
  };
  const Case cases[] = {
      // A range inside the alternate clip: only that part, at its own time, under a new id.
      {{{"track", 1}, {"playlist", 1}, {"start", 1000}, {"end", 2000}},
       {{"clips", {100}}},
       {{5, 0, 1000}, {100, 1000, 1000}, {6, 3000, 1000}},
       600},
      // A range that cuts the active clip: its part outside the range stays.
      {{{"track", "Gtr"}, {"playlist", 1}, {"start", 0}, {"end", 1500}},
       {{"clips", {100}}},
       {{5, 0, 500}, {100, 500, 1000}, {6, 3000, 1000}},
       100},
      // Where the alternate holds nothing the active playlist keeps its clips.
      {{{"track", 1}, {"playlist", 1}, {"start", 2000}, {"end", 4000}},
       {{"clips", {100}}},
       {{5, 0, 1000}, {100, 2000, 500}, {6, 3000, 1000}},
       1600},
      {{{"track", 1}, {"playlist", 2}, {"start", 0}, {"end", 4000}},
       {{"clips", Json::array()}},
       {{5, 0, 1000}, {6, 3000, 1000}},
       -1},
  };
  for (const auto& c : cases) {
    Engine engine = promote_engine();
    EXPECT_EQ(track_ok(engine, "track.playlist_promote", c.params), c.answer) << c.params.dump();
    EXPECT_EQ(clip_layout(engine.session()), c.layout) << c.params.dump();
    EXPECT_EQ(engine.session().tracks[0].active_playlist, 0u);
    // The alternate playlist is only read.
    EXPECT_EQ(engine.session().tracks[0].playlists[1], promote_engine().session().tracks[0].playlists[1]);
    if (c.promoted_offset >= 0) {
      const auto found = tssn::find_clip_by_id(engine.session(), 100);
      ASSERT_TRUE(found) << c.params.dump();
      EXPECT_EQ(found->clip->content.offset, c.promoted_offset) << c.params.dump();
    }
  }
}

TEST(TrackPlaylistPromote, RefusalsLeaveTheSessionAsItWas) {
  struct Case {
    Json params;
    std::string sentence;
  };
  const Case cases[] = {
      {{{"playlist", 1}, {"start", 0}, {"end", 10}}, "`track` required"},
      {{{"track", 1}, {"start", 0}, {"end", 10}}, "`playlist` index required"},
      {{{"track", 1}, {"playlist", 1.0}, {"start", 0}, {"end", 10}}, "`playlist` index required"},
      {{{"track", 1}, {"playlist", -1}, {"start", 0}, {"end", 10}}, "`playlist` index required"},
      {{{"track", 1}, {"playlist", "1"}, {"start", 0}, {"end", 10}}, "`playlist` index required"},
      {{{"track", 1}, {"playlist", 1}, {"start", 10}, {"end", 10}}, "give `start` and `end`"},
      {{{"track", 1}, {"playlist", 1}}, "give `start` and `end`"},
      {{{"track", 1}, {"playlist", 3}, {"start", 0}, {"end", 10}}, "no such playlist"},
      {{{"track", 1}, {"playlist", 0}, {"start", 0}, {"end", 10}}, "that playlist is already active"},
  };
  for (const auto& c : cases) {
    Engine engine = promote_engine();
    const auto before = tssn::write_session_text(engine.session()).value();
    EXPECT_EQ(track_refusal(engine, "track.playlist_promote", c.params),
              "bad parameters for `track.playlist_promote`: " + c.sentence)
        << c.params.dump();
    EXPECT_EQ(tssn::write_session_text(engine.session()).value(), before) << c.params.dump();
    EXPECT_TRUE(engine.undo_stack.empty()) << c.params.dump();
  }
}

TEST(TrackPlaylistPromote, OneUndoStepGivesTheActivePlaylistBack) {
  Engine engine = promote_engine();
  const auto before = tssn::write_session_text(engine.session()).value();
  track_ok(engine, "track.playlist_promote", {{"track", 1}, {"playlist", 1}, {"start", 0}, {"end", 4000}});
  EXPECT_EQ(clip_layout(engine.session()), (ClipLayout{{5, 0, 500}, {100, 500, 2000}, {6, 3000, 1000}}));
  ASSERT_EQ(engine.undo_stack.size(), 1u);
  track_ok(engine, "edit.undo");
  EXPECT_EQ(tssn::write_session_text(engine.session()).value(), before);
}

}  // namespace
}  // namespace tessaphon::engine

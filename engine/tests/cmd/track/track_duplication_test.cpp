// Tracks copied next to themselves with chosen parts, and tracks committed to new audio tracks.
#include "tessaphon/engine/cmd/track/track_duplication.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>

#include <nlohmann/json.hpp>

#include "cmd/track/track_fixture.hpp"
#include "session_builder.hpp"
#include "tessaphon/engine/io/audio_sources.hpp"

namespace tessaphon::engine {
namespace {

using ::testing::ElementsAre;
using testing::add_test_track;
using testing::audio_clip;
using testing::track_ids;
using testing::track_names;
using testing::track_ok;
using testing::track_refusal;
using testing::track_with_id;

// "Gtr" with two playlists (the second active, holding two clips), a volume lane, an insert in
// slot B and a send in slot A; then "Bass" and "Keys".
Engine duplicate_engine() {
  auto session = tssn::new_session();
  const auto gtr = add_test_track(session, tssn::TrackKind::Audio, "Gtr");
  add_test_track(session, tssn::TrackKind::Audio, "Bass");
  add_test_track(session, tssn::TrackKind::Audio, "Keys");
  tssn::Track& track = *tssn::find_track(session.tracks, gtr);
  track.playlists.push_back(tssn::Playlist{"Gtr.01", std::vector{audio_clip(40, 0, 100), audio_clip(41, 200, 50)}});
  track.active_playlist = 1;
  track.automation.push_back(tssn::AutomationLane{{}, {{0, -3.0f}}, true});
  track.mixer.inserts[1] = tssn::Insert{"compressor"};
  track.mixer.sends[0] = tssn::SendSlot{tssn::OutputTarget::to_bus(7)};
  track.comments = "take 3";
  track.mixer.volume_db = -4.5f;
  session.next_id = 100;
  return engine_new(std::move(session));
}

TEST(TrackDuplicate, CopiesSitRightAfterTheirTracksWithFreshIdsAndBecomeTheSelection) {
  Engine engine = duplicate_engine();
  const tssn::Track original = engine.session().tracks[0];
  EXPECT_EQ(track_ok(engine, "track.duplicate", {{"tracks", {"Gtr", "Bass"}}}), Json({{"tracks", {100, 103}}}));
  const auto& session = engine.session();
  EXPECT_THAT(track_names(session), ElementsAre("Gtr", "Gtr.dup", "Bass", "Bass.dup", "Keys"));
  EXPECT_EQ(session.edit.selected_tracks, (std::vector<std::uint64_t>{100, 103}));
  // The track id comes first, then one per clip in playlist order.
  tssn::Track expected = original;
  expected.id = 100;
  expected.name = "Gtr.dup";
  expected.playlists[1].clips.mut()[0].id = 101;
  expected.playlists[1].clips.mut()[1].id = 102;
  EXPECT_EQ(session.tracks[1], expected);
  EXPECT_EQ(session.tracks[0], original);

  EXPECT_EQ(track_ok(engine, "track.duplicate", {{"track", "Gtr"}}), Json({{"tracks", {104}}}));
  EXPECT_EQ(track_with_id(engine.session(), 104).name, "Gtr.dup 1");
  EXPECT_THAT(track_ids(engine.session()), ElementsAre(1, 104, 100, 2, 103, 3));
}

TEST(TrackDuplicate, SwitchesThatAreFalseLeaveTheirPartOutButKeepItsShape) {
  struct Case {
    Json params;
    bool clips, automation, inserts, sends;
  };
  const Case cases[] = {
      {{{"playlists", false}}, false, true, true, true},
      {{{"automation", false}}, true, false, true, true},
      {{{"inserts", false}}, true, true, false, true},
      {{{"sends", false}}, true, true, true, false},
      {{{"inserts", "no"}, {"sends", 0}, {"playlists", nullptr}}, true, true, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.params.dump());
    Engine engine = duplicate_engine();
    auto params = c.params;
    params["track"] = "Gtr";
    track_ok(engine, "track.duplicate", params);
    const tssn::Track& copy = engine.session().tracks[1];
    ASSERT_EQ(copy.name, "Gtr.dup");
    ASSERT_EQ(copy.playlists.size(), 2u);
    EXPECT_EQ(copy.playlists[1].name, "Gtr.01");
    EXPECT_EQ(copy.active_playlist, 1u);
    EXPECT_EQ(copy.playlists[1].clips.size(), c.clips ? 2u : 0u);
    EXPECT_EQ(copy.automation.size(), c.automation ? 1u : 0u);
    EXPECT_EQ(copy.mixer.inserts.size(), tssn::kMixerSlots);
    EXPECT_EQ(copy.mixer.inserts[1].has_value(), c.inserts);
    EXPECT_EQ(copy.mixer.sends.size(), tssn::kMixerSlots);
    EXPECT_EQ(copy.mixer.sends[0].has_value(), c.sends);
    EXPECT_EQ(copy.mixer.volume_db, -4.5f);
    EXPECT_EQ(copy.comments, "take 3");
  }
}

// "Take" (audio, one second of a ramp at 9 s) and "Empty" (no clips).
Engine commit_engine() {
  auto session = tssn::new_session();
  auto audio = std::make_shared<tssn::SourceAudio>();
  audio->channels.push_back(std::vector<float>(48000, 0.25f));
  audio->sample_rate = session.sample_rate;
  const auto source = add_audio_source(session, "Ramp", audio, std::nullopt, tssn::SourceFormat::Wav).value();
  const auto take = add_test_track(session, tssn::TrackKind::Audio, "Take");
  add_test_track(session, tssn::TrackKind::Audio, "Empty");
  tssn::Track& track = *tssn::find_track(session.tracks, take);
  track.playlists[track.active_playlist].clips.mut().push_back(audio_clip(500, 9 * 48000, 48000, source));
  return engine_new(std::move(session));
}

TEST(TrackCommit, CommitAndBounceGiveTheTracksHoldingTheRendersAndSkipSilentTargets) {
  for (const char* command : {"track.commit", "track.bounce"}) {
    SCOPED_TRACE(command);
    Engine engine = commit_engine();
    EXPECT_EQ(track_ok(engine, command, {{"track", "Empty"}}), Json({{"tracks", Json::array()}}));
    const auto answer = track_ok(engine, command, {{"tracks", {"Empty", "Take"}}});
    ASSERT_EQ(answer["tracks"].size(), 1u);
    const auto made = answer["tracks"][0].get<std::uint64_t>();
    EXPECT_THAT(track_names(engine.session()), ElementsAre("Take", "Take.cm", "Empty"));
    EXPECT_EQ(engine.session().tracks[1].id, made);
    EXPECT_TRUE(engine.session().tracks[0].hidden && engine.session().tracks[0].inactive);
    EXPECT_TRUE(engine.session().edit.selected_tracks.empty());
  }
}

TEST(TrackDuplicateAndCommit, RefusalsChangeNothing) {
  struct Case {
    const char* command;
    Json params;
    std::string text;
  };
  const Case cases[] = {
      {"track.duplicate", Json::object(), "`track.duplicate` is not available: nothing is selected"},
      {"track.duplicate", {{"tracks", {"Gtr", "Nobody"}}}, "bad parameters for `track.duplicate`: unknown track \"Nobody\""},
      {"track.commit", {{"track", 99}}, "bad parameters for `track.commit`: no track with id 99"},
      {"track.bounce", {{"track", 99}}, "bad parameters for `track.commit`: no track with id 99"},
  };
  testing::expect_refusals_change_nothing(cases, duplicate_engine);
}

}  // namespace
}  // namespace tessaphon::engine

// Aux inputs turned into routing folders, and MIDI clips extracted onto new MIDI tracks.
#include "tessaphon/engine/cmd/track/track_derivation.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "cmd/track/track_fixture.hpp"
#include "session_builder.hpp"
#include "tessaphon/engine/session/track_lists.hpp"

namespace tessaphon::engine {
namespace {

using ::testing::ElementsAre;
using testing::add_test_track;
using testing::track_names;
using testing::track_ok;
using testing::track_with_id;
using Route = tssn::OutputTarget;

TEST(TrackConvertAuxToFolder, TracksFeedingTheAuxBusBecomeMembers) {
  auto session = tssn::new_session();
  const auto aux = add_test_track(session, tssn::TrackKind::Aux, "Verb");
  const auto a = add_test_track(session, tssn::TrackKind::Audio, "A");
  const auto b = add_test_track(session, tssn::TrackKind::Audio, "B");
  const auto c = add_test_track(session, tssn::TrackKind::Audio, "C");
  const auto other = add_test_track(session, tssn::TrackKind::Folder, "Other");
  const auto hw = add_test_track(session, tssn::TrackKind::Aux, "Ext");
  const auto bus = tssn::ensure_bus(session, "Verb", {}).value();
  session.tracks[0].mixer.input = Route::to_bus(bus);
  session.tracks[0].folder_open = false;
  session.tracks[1].mixer.output = Route::to_bus(bus);
  session.tracks[2].mixer.output = Route::to_bus(bus);
  session.tracks[2].folder = other;
  session.tracks[5].mixer.input = Route::to_hardware("In 1-2");
  Engine engine = engine_new(std::move(session));

  EXPECT_EQ(track_ok(engine, "track.convert_aux_to_folder", {{"tracks", {"Verb", "C", "Ext"}}}),
            Json({{"converted", {{{"members", 2}, {"track", aux}}, {{"members", 0}, {"track", hw}}}}}));
  const auto& s = engine.session();
  EXPECT_EQ(track_with_id(s, aux).kind, tssn::TrackKind::Folder);
  EXPECT_TRUE(track_with_id(s, aux).folder_open);
  EXPECT_EQ(track_with_id(s, a).folder, aux);
  EXPECT_EQ(track_with_id(s, b).folder, aux);  // moved out of Other
  EXPECT_EQ(track_with_id(s, b).mixer.output, Route::to_bus(bus));
  EXPECT_EQ(track_with_id(s, c).folder, std::nullopt);
}

TEST(TrackConvertAuxToFolder, AFolderThatHoldsTheAuxAndFeedsItsBusKeepsItsPlace) {
  // "Group" holds the aux and outputs into the aux's bus. Taking it in as a member would make
  // each the other's folder: the tree would loop and both would vanish from the Edit window.
  auto session = tssn::new_session();
  const auto group = add_test_track(session, tssn::TrackKind::Folder, "Group");
  const auto aux = add_test_track(session, tssn::TrackKind::Aux, "Sub");
  const auto kick = add_test_track(session, tssn::TrackKind::Audio, "Kick");
  const auto bus = tssn::ensure_bus(session, "Sub In", {}).value();
  session.tracks[0].mixer.output = Route::to_bus(bus);
  session.tracks[1].mixer.input = Route::to_bus(bus);
  session.tracks[1].folder = group;
  session.tracks[2].mixer.output = Route::to_bus(bus);
  session.tracks[2].folder = group;
  Engine engine = engine_new(std::move(session));

  EXPECT_EQ(track_ok(engine, "track.convert_aux_to_folder", {{"track", "Sub"}}),
            Json({{"converted", {{{"members", 1}, {"track", aux}}}}}));
  const auto& s = engine.session();
  EXPECT_EQ(track_with_id(s, group).folder, std::nullopt);
  EXPECT_EQ(track_with_id(s, aux).folder, group);
  EXPECT_EQ(track_with_id(s, kick).folder, aux);
  // Every track can still be reached in the Edit window.
  EXPECT_EQ(visible_tracks(s, true).size(), 3u);
}

TEST(TrackExtractMidi, MidiClipsGoToANewTrackRightBelowTheirSource) {
  auto session = tssn::new_session();
  add_test_track(session, tssn::TrackKind::Master, "Master", {tssn::ChannelVariant::Stereo});
  const auto keys = add_test_track(session, tssn::TrackKind::Instrument, "Keys", {tssn::ChannelVariant::Stereo});
  add_test_track(session, tssn::TrackKind::Audio, "After");
  const auto below = session.tracks.size();
  session.tracks.push_back(tssn::new_track(50, "Late", tssn::TrackKind::Midi, {}, {}));  // below the master
  session.tracks[0].color = {1, 2, 3};
  session.tracks[0].ticks_timebase = true;
  auto late_midi = testing::midi_clip(11, 300, 10);
  auto early_midi = testing::midi_clip(12, 100, 10);
  session.tracks[0].playlists[0].clips = std::vector<tssn::Clip>{testing::audio_clip(10, 0, 10), late_midi, early_midi};
  session.next_id = 100;
  Engine engine = engine_new(std::move(session));
  ASSERT_EQ(below, 3u);

  const Json answer = track_ok(engine, "track.extract_midi", {{"tracks", {"Keys", "Late", "After"}}});
  EXPECT_EQ(answer, Json({{"tracks", {{{"clips", 2}, {"from", keys}, {"track", 100}},
                                      {{"clips", 0}, {"from", 50}, {"track", 103}}}}}));
  const auto& s = engine.session();
  EXPECT_THAT(track_names(s), ElementsAre("Keys", "Keys MIDI", "After", "Master 1", "Late", "Late MIDI"));
  const tssn::Track& made = track_with_id(s, 100);
  EXPECT_EQ(made.kind, tssn::TrackKind::Midi);
  EXPECT_EQ(made.color, (tssn::Rgb{1, 2, 3}));
  EXPECT_TRUE(made.ticks_timebase);
  ASSERT_EQ(made.playlists[0].clips.size(), 2u);
  EXPECT_EQ(made.playlists[0].clips[0].start, 100);
  EXPECT_EQ(made.playlists[0].clips[0].id, 102u);
  EXPECT_EQ(made.playlists[0].clips[1].id, 101u);

  track_ok(engine, "track.extract_midi", {{"track", "Keys"}});
  EXPECT_EQ(engine.session().tracks[1].name, "Keys MIDI 1");
}

}  // namespace
}  // namespace tessaphon::engine

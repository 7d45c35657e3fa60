// Moving the song start and splitting notes by pitch, through the command entry.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "cmd/event/event_fixture.hpp"
#include "session_builder.hpp"
#include "tessaphon/time/tempo_map.hpp"
#include "tessaphon/tssn/session_edit.hpp"

namespace tessaphon::engine {
namespace {

using testing::event_ok;
using testing::event_refusal;

std::vector<time::TempoEvent> song_tempos(const Engine& engine) {
  return {engine.session().tempo.tempos.begin(), engine.session().tempo.tempos.end()};
}

Engine grid_session() {
  auto session = tssn::new_session();
  session.tempo.tempos = {{0, 120.0}, {3840, 90.0}};
  auto midi = testing::track(1, {testing::midi_clip(11, 96000, 1000)}, tssn::TrackKind::Midi);
  midi.ticks_timebase = true;
  session.tracks = {midi, testing::track(2, {testing::audio_clip(21, 96000, 1000)})};
  session.next_id = 100;
  return engine_new(std::move(session));
}

TEST(SongStart, TheMapAndTickBasedClipsMoveWithIt) {
  Engine engine = grid_session();
  // One second at 120 BPM is 1920 ticks.
  EXPECT_EQ(event_ok(engine, "event.move_song_start", {{"to", {{"seconds", 1}}}}),
            Json({{"moved", 1}, {"song_start", 48000}}));
  EXPECT_EQ(song_tempos(engine), (std::vector<time::TempoEvent>{{0, 120.0}, {5760, 90.0}}));
  EXPECT_EQ(testing::clip_at(engine.session(), 0, 0).start, 144000);
  EXPECT_EQ(testing::clip_at(engine.session(), 1, 0).start, 96000);
  EXPECT_EQ(engine.session().edit.values.at("song.start"), 48000.0);

  const auto before = engine.shared_session();
  EXPECT_EQ(event_ok(engine, "event.move_song_start", {{"to", 48000}}), Json({{"moved", 0}, {"song_start", 48000}}));
  EXPECT_EQ(engine.session().tempo, before->tempo);

  // Back past everything: later events stop at tick 1, the last one landing there winning;
  // clips stop at the timeline's start.
  ASSERT_TRUE(time::set_tempo_at(engine.session_mut().tempo, 6000, 70.0));
  EXPECT_EQ(event_ok(engine, "event.move_song_start", {{"to", -5}})["song_start"], 0);
  EXPECT_EQ(event_ok(engine, "event.move_song_start", {{"to", 0}})["moved"], 0);
  Engine far = grid_session();
  far.session_mut().edit.values["song.start"] = 4.8e6;
  ASSERT_TRUE(time::set_tempo_at(far.session_mut().tempo, 6000, 70.0));
  event_ok(far, "event.move_song_start", {{"to", 0}});
  EXPECT_EQ(song_tempos(far), (std::vector<time::TempoEvent>{{0, 120.0}, {1, 70.0}}));
  EXPECT_EQ(testing::clip_at(far.session(), 0, 0).start, 0);

  const auto unchanged = far.shared_session();
  EXPECT_EQ(event_refusal(far, "event.move_song_start"), "bad parameters for `event.move_song_start`: `to` required");
  EXPECT_EQ(far.session(), *unchanged);
}

tssn::Clip clip_with_pitches(std::uint64_t id, std::int64_t start, std::vector<std::uint8_t> pitches) {
  auto clip = testing::midi_clip(id, start, 48000);
  std::int64_t tick = 0;
  for (const auto pitch : pitches) clip.content.sequence.notes.push_back({pitch, 100, 64, 0, tick += 10, 100});
  clip.content.sequence.ctrls.push_back({0, 0, midi::CtrlKind{}, 5});
  return clip;
}

TEST(SelectSplitNotes, MatchingNotesMoveToOneNewTrackPerSourceTrack) {
  auto session = tssn::new_session();
  auto keys = testing::track(1, {clip_with_pitches(11, 0, {50, 60, 80, 65, 72}), clip_with_pitches(12, 96000, {61})},
                             tssn::TrackKind::Midi);
  keys.name = "Keys";
  session.tracks = {keys, testing::track(2, {testing::audio_clip(21, 0, 100)})};
  session.next_id = 100;
  Engine engine = engine_new(std::move(session));

  const Json counted = event_ok(engine, "event.select_split_notes", {{"clips", {11, 12, 21}}, {"pitch_from", 72}, {"pitch_to", 59.5}});
  EXPECT_EQ(counted, Json({{"matched", 4}, {"split", false}, {"tracks", Json::array()}}));
  EXPECT_EQ(engine.undo_stack.size(), 1u);

  const Json split = event_ok(engine, "event.select_split_notes",
                              {{"clips", {11, 12}}, {"pitch_from", 72}, {"pitch_to", 59.5}, {"action", "split"}});
  ASSERT_EQ(split["tracks"].size(), 1u);
  const std::uint64_t made = split["tracks"][0];
  const auto* added = tssn::find_track(engine.session().tracks, made);
  ASSERT_NE(added, nullptr);
  EXPECT_EQ(added->name, "Keys Split");
  const auto& copies = added->playlists[added->active_playlist].clips;
  ASSERT_EQ(copies.size(), 2u);
  const auto pitches = [](const tssn::Clip& clip) {
    std::vector<int> out;
    for (const auto& n : clip.content.sequence.notes) out.push_back(n.pitch);
    return out;
  };
  EXPECT_EQ(pitches(copies[0]), (std::vector<int>{60, 65, 72}));
  EXPECT_TRUE(copies[0].content.sequence.ctrls.empty());
  EXPECT_EQ(copies[1].start, 96000);
  EXPECT_NE(copies[0].id, 11u);
  EXPECT_EQ(pitches(testing::clip_at(engine.session(), 0, 0)), (std::vector<int>{50, 80}));
  const auto& emptied = testing::clip_at(engine.session(), 0, 1);
  EXPECT_TRUE(emptied.content.sequence.notes.empty());
  EXPECT_EQ(emptied.content.sequence.ctrls.size(), 1u);

  const auto before = engine.shared_session();
  EXPECT_EQ(event_refusal(engine, "event.select_split_notes", {{"clips", {11}}, {"action", "Split"}}),
            "bad parameters for `event.select_split_notes`: unknown action `Split`");
  EXPECT_EQ(event_refusal(engine, "event.select_split_notes", {{"clips", {21, 999}}}),
            "bad parameters for `event.select_split_notes`: select MIDI clips");
  EXPECT_EQ(engine.session(), *before);
}

}  // namespace
}  // namespace tessaphon::engine

// Retrospective record through the command entry.
#include "tessaphon/engine/cmd/event_more/retrospective_record.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "cmd/event/event_fixture.hpp"
#include "session_builder.hpp"

namespace tessaphon::engine {
namespace {

using testing::event_ok;
using testing::event_refusal;

Engine retro_engine() {
  auto session = tssn::new_session();
  session.next_id = 30;
  session.tracks = {testing::track(1), testing::track(2, {}, tssn::TrackKind::Instrument)};
  session.edit.selected_tracks = {1, 2};
  return engine_new(std::move(session));
}

TEST(RetrospectiveRecord, MakesAClipFromTheBarOfTheFirstNote) {
  Engine engine = retro_engine();
  EXPECT_EQ(event_ok(engine, "event.retrospective_record", {{"notes", {{{"start_ticks", 4000}}, {{"start_ticks", 5000}, {"pitch", 200}, {"velocity", 0}}}}}),
            Json({{"clip", 30}, {"quantized", false}, {"recorded", 2}}));
  const auto& clip = testing::clip_at(engine.session(), 1, 0);
  EXPECT_EQ(clip.start, 96000);  // bar 2 at 120 BPM and 48 kHz
  EXPECT_EQ(clip.length, (5000 + 240 - 3840) * 25);
  ASSERT_EQ(clip.content.sequence.notes.size(), 2u);
  EXPECT_EQ(clip.content.sequence.notes[0].start, 160);
  EXPECT_EQ(clip.content.sequence.notes[1].start, 1160);
  EXPECT_EQ(clip.content.sequence.notes[1].pitch, 127);
  EXPECT_EQ(clip.content.sequence.notes[1].velocity, 1);
  EXPECT_EQ(engine.session().midi_originals.at(30), clip.content.sequence);
  EXPECT_EQ(engine.undo_stack.back().title, "Retrospective Record");
}

TEST(RetrospectiveRecord, QuantizesWhenInputQuantizeIsOnAndKeepsThePlayedNotes) {
  Engine engine = retro_engine();
  event_ok(engine, "event.input_quantize", {{"enabled", true}, {"grid", 61440}});
  const auto answer = event_ok(engine, "event.retrospective_record", {{"notes", {{{"start_ticks", 250}, {"length_ticks", 100}}}}});
  EXPECT_EQ(answer["quantized"], true);
  // A stored grid of 61440 is used as 15360: the note goes back to the clip's start.
  const auto& clip = testing::clip_at(engine.session(), 1, 0);
  EXPECT_EQ(clip.content.sequence.notes[0].start, 0);
  EXPECT_EQ(clip.content.sequence.notes[0].length, 100);
  EXPECT_EQ(engine.session().midi_originals.at(clip.id).notes[0].start, 250);
  event_ok(engine, "event.input_quantize", {{"grid", 240}});
  event_ok(engine, "event.retrospective_record", {{"notes", {{{"start_ticks", 7680 + 250}}}}});
  EXPECT_EQ(testing::clip_at(engine.session(), 1, 1).content.sequence.notes[0].start, 240);
}

TEST(RetrospectiveRecord, NothingToRecordAndRefusals) {
  Engine engine = engine_new(tssn::new_session());
  EXPECT_EQ(event_ok(engine, "event.retrospective_record"), Json({{"recorded", 0}}));
  EXPECT_EQ(event_ok(engine, "event.retrospective_record", {{"notes", Json::array()}}), Json({{"recorded", 0}}));
  Engine tracks = retro_engine();
  const auto before = tracks.shared_session();
  EXPECT_EQ(event_refusal(tracks, "event.retrospective_record", {{"notes", {{{"start_ticks", 1.5}}}}}),
            "bad parameters for `event.retrospective_record`: each note needs `start` or `start_ticks`");
  EXPECT_EQ(event_refusal(tracks, "event.retrospective_record", {{"track", 1}, {"notes", {{{"start", 0}}}}}),
            "bad parameters for `event.retrospective_record`: `track` is not a MIDI or instrument track");
  EXPECT_EQ(tracks.session(), *before);
  EXPECT_EQ(event_ok(tracks, "event.retrospective_record", {{"notes", {{{"start_ticks", 1.5}, {"start", 48000}}}}})["recorded"], 1);
  EXPECT_EQ(testing::clip_at(tracks.session(), 1, 0).content.sequence.notes[0].start, 1920);
}

}  // namespace
}  // namespace tessaphon::engine

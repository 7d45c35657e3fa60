// One MIDI clip's notes through the command entry, and new MIDI clips.
#include "tessaphon/engine/cmd/midi/midi_note_commands.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <vector>

#include <nlohmann/json.hpp>

#include "cmd/event/event_fixture.hpp"
#include "session_builder.hpp"

namespace tessaphon::engine {
namespace {

using testing::event_ok;
using testing::event_refusal;

midi::Note played(std::int64_t start, std::uint8_t pitch, std::int64_t length = 480) {
  midi::Note n;
  n.start = start;
  n.length = length;
  n.pitch = pitch;
  n.velocity = 100;
  n.release_velocity = 64;
  return n;
}

// MIDI clip 10 on a MIDI track, with notes at 0, 480 and 960; an audio clip 11 on an audio track.
Engine note_engine() {
  auto session = tssn::new_session();
  session.next_id = 50;
  auto clip = testing::midi_clip(10, 0, 96000);
  clip.content.sequence.notes = {played(0, 60), played(480, 62), played(960, 64)};
  session.tracks = {testing::track(1, {clip}, tssn::TrackKind::Midi),
                    testing::track(2, {testing::audio_clip(11, 0, 1000)})};
  return engine_new(std::move(session));
}

std::vector<midi::Note> clip_notes_of(const Engine& engine) {
  return testing::clip_at(engine.session(), 0, 0).content.sequence.notes;
}

TEST(MidiNotes, AddEditDeleteAndMoveAnswerWithSortedIndices) {
  Engine engine = note_engine();
  EXPECT_EQ(event_ok(engine, "midi.note_add", {{"clip", 10}, {"pitch", 59.6}}), Json({{"index", 0}, {"notes", 4}}));
  EXPECT_EQ(clip_notes_of(engine)[0], played(0, 60));
  EXPECT_EQ(event_ok(engine, "midi.note_add",
                     {{"clip", 10}, {"pitch", 200}, {"velocity", 0}, {"channel", 20}, {"length_ticks", 0},
                      {"start_ticks", 2000}}),
            Json({{"index", 4}, {"notes", 5}}));
  auto wild = played(2000, 127, 1);
  wild.velocity = 1;
  wild.channel = 15;
  EXPECT_EQ(clip_notes_of(engine)[4], wild);

  // A fractional pitch leaves the note alone here; a negative start becomes 0.
  const auto edited = event_ok(engine, "midi.note_edit", {{"clip", 10}, {"index", 3}, {"pitch", 61.0}, {"start_ticks", -10}});
  EXPECT_EQ(edited["index"], 2);
  EXPECT_EQ(edited["note"]["pitch"], 64);
  EXPECT_EQ(edited["note"]["start"], 0);

  EXPECT_EQ(event_ok(engine, "midi.note_delete", {{"clip", 10}, {"indices", {4, 4, 99, -1}}}), Json({{"deleted", 1}}));
  EXPECT_EQ(clip_notes_of(engine).size(), 4u);
  EXPECT_EQ(event_ok(engine, "midi.notes", {{"clip", 10}})["notes"].size(), 4u);
}

TEST(MidiNotes, MovesKeepTheChosenNotesAtOrAfterTheClipStart) {
  Engine engine = note_engine();
  EXPECT_EQ(event_ok(engine, "midi.notes_move", {{"clip", 10}, {"indices", {1, 2, 7}}, {"ticks", -1000}, {"semitones", 12}}),
            Json({{"indices", {1, 2}}, {"moved", 3}}));
  const auto notes = clip_notes_of(engine);
  EXPECT_EQ(notes[1], played(0, 74));
  EXPECT_EQ(notes[2], played(480, 76));
  // With a chosen note at tick 0 a negative shift does nothing.
  event_ok(engine, "midi.notes_move", {{"clip", 10}, {"indices", {0}}, {"ticks", -5}, {"semitones", 100}});
  EXPECT_EQ(clip_notes_of(engine)[0].start, 0);
  EXPECT_THAT(clip_notes_of(engine), ::testing::Contains(played(0, 127)));
}

TEST(MidiNotes, RefusalsGiveTheirSentenceAndChangeNothing) {
  struct Case {
    const char* command;
    Json params;
    const char* sentence;
  };
  const Case cases[] = {
      {"midi.notes", {{"clip", 11}}, "bad parameters for `midi.notes`: not a MIDI clip"},
      {"midi.notes", {{"clip", 99}}, "bad parameters for `midi.notes`: not a MIDI clip"},
      {"midi.note_add", {{"clip", -1}}, "bad parameters for `midi.note_add`: `clip` id required"},
      {"midi.note_add", {{"clip", 99}}, "bad parameters for `midi.note_add`: no such clip"},
      {"midi.note_add", {{"clip", 11}}, "bad parameters for `midi.note_add`: not a MIDI clip"},
      {"midi.note_edit", {{"clip", 10}}, "bad parameters for `midi.note_edit`: `index` required"},
      {"midi.note_edit", {{"clip", 10}, {"index", 3}}, "bad parameters for `midi.note_edit`: index out of range"},
      {"midi.note_delete", {{"clip", 1.5}}, "bad parameters for `midi.note_delete`: `clip` id required"},
      {"midi.notes_move", {{"clip", 99}}, "bad parameters for `midi.notes_move`: no such clip"},
      {"midi.new_clip", {{"track", 2}}, "bad parameters for `midi.new_clip`: not a MIDI or instrument track"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.command) + " " + c.params.dump());
    Engine engine = note_engine();
    const auto before = engine.shared_session();
    EXPECT_EQ(event_refusal(engine, c.command, c.params), c.sentence);
    EXPECT_EQ(engine.session(), *before);
    EXPECT_TRUE(engine.undo_stack.empty());
  }
}

TEST(MidiNotes, ListingLeavesNoTraceInTheHistory) {
  Engine engine = note_engine();
  const auto revision = engine.revision();
  EXPECT_EQ(event_ok(engine, "midi.notes", {{"clip", 10}})["notes"][1],
            Json({{"channel", 0}, {"length", 480}, {"pitch", 62}, {"release_velocity", 64}, {"start", 480}, {"velocity", 100}}));
  EXPECT_TRUE(engine.undo_stack.empty());
  EXPECT_TRUE(engine.journal.empty());
  EXPECT_EQ(engine.revision(), revision);
}

TEST(MidiNewClip, FillsTheBarOfAnEmptySelectionOrTheRangeGiven) {
  Engine engine = note_engine();
  auto session = engine.session();
  session.edit.selection = {100000, 100000};  // inside bar 2 at 120 BPM, 48 kHz
  engine.replace_session(session);
  EXPECT_EQ(event_ok(engine, "midi.new_clip", {{"track", 1}}), Json({{"clip", 50}, {"end", 192000}, {"start", 96000}}));
  const auto& clip = testing::clip_at(engine.session(), 0, 1);
  EXPECT_EQ(clip.name, "Track 1");
  EXPECT_EQ(clip.length, 96000);
  EXPECT_EQ(clip.content.kind, tssn::ClipContent::Kind::Midi);
  EXPECT_TRUE(clip.content.sequence.notes.empty());
  EXPECT_EQ(event_ok(engine, "midi.new_clip", {{"track", 1}, {"start", 200000}, {"length", 10}})["end"], 200010);
}

}  // namespace
}  // namespace tessaphon::engine

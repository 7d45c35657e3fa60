// MIDI event operations over whole clips, through the command entry.
#include "tessaphon/engine/cmd/event/midi_event_commands.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <vector>

#include <nlohmann/json.hpp>

#include "cmd/event/event_fixture.hpp"
#include "session_builder.hpp"

namespace tessaphon::engine {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using testing::event_ok;
using testing::event_refusal;

midi::Note note_at(std::int64_t start, std::int64_t length = 100, std::uint8_t pitch = 60, std::uint8_t velocity = 80) {
  midi::Note n;
  n.start = start;
  n.length = length;
  n.pitch = pitch;
  n.velocity = velocity;
  n.release_velocity = 64;
  return n;
}

// A MIDI track holding MIDI clip 10 (selected) with `notes`, and an audio clip 11 beside it.
Engine midi_engine(std::vector<midi::Note> notes) {
  auto session = tssn::new_session();
  auto clip = testing::midi_clip(10, 0, 96000);
  clip.content.sequence.notes = std::move(notes);
  session.tracks = {testing::track(1, {clip, testing::audio_clip(11, 100000, 1000)}, tssn::TrackKind::Midi)};
  session.edit.selected_clips = {10, 11};
  return engine_new(std::move(session));
}

const std::vector<midi::Note>& event_notes_of(const Engine& engine) {
  return testing::clip_at(engine.session(), 0, 0).content.sequence.notes;
}

template <class Field>
std::vector<std::int64_t> field_of(const Engine& engine, Field field) {
  std::vector<std::int64_t> values;
  for (const auto& n : event_notes_of(engine)) values.push_back(static_cast<std::int64_t>(n.*field));
  return values;
}

TEST(MidiEventOperations, ChangeEveryNoteOfTheTargetClips) {
  struct Case {
    const char* command;
    Json params;
    std::vector<midi::Note> notes;
    std::int64_t midi::Note::*field;
    std::vector<std::int64_t> expected;
  };
  const auto pitched = [](std::uint8_t pitch) { return note_at(0, 100, pitch); };
  const auto loud = [](std::uint8_t velocity) { return note_at(0, 100, 60, velocity); };
  const Case cases[] = {
      {"event.quantize", Json::object(), {note_at(110), note_at(120), note_at(130)}, &midi::Note::start, {0, 0, 240}},
      {"event.quantize", {{"strength", 50}}, {note_at(100)}, &midi::Note::start, {50}},
      {"event.quantize", {{"strength", "x"}}, {note_at(100)}, &midi::Note::start, {0}},
      {"event.quantize", {{"grid", "1/8"}, {"swing", 100}}, {note_at(400), note_at(600)}, &midi::Note::start, {640, 640}},
      {"event.quantize", {{"grid", " 1/16t "}}, {note_at(100)}, &midi::Note::start, {160}},
      {"event.quantize", {{"grid", 0}}, {note_at(101)}, &midi::Note::start, {101}},
      {"event.quantize", {{"grid", 1.5}}, {note_at(130)}, &midi::Note::start, {240}},
      {"event.change_duration", {{"scale", 0}}, {note_at(0, 1000)}, &midi::Note::length, {10}},
      {"event.change_duration", {{"set", 0}}, {note_at(0, 1000)}, &midi::Note::length, {1}},
      {"event.change_duration", {{"add", -50}, {"set", 2.5}}, {note_at(0, 1000)}, &midi::Note::length, {950}},
      {"event.change_duration", Json::object(), {note_at(0, 10), note_at(480, 20), note_at(480, 30)},
       &midi::Note::length, {480, 20, 30}},
      {"event.change_duration", {{"legato", 80}}, {note_at(0, 10), note_at(480, 20)}, &midi::Note::length, {400, 20}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.command) + " " + c.params.dump());
    Engine engine = midi_engine(c.notes);
    EXPECT_EQ(event_ok(engine, c.command, c.params), Json({{"notes", c.notes.size()}}));
    EXPECT_EQ(field_of(engine, c.field), c.expected);
    EXPECT_EQ(engine.undo_stack.size(), 1u);
  }
  struct Small {
    const char* command;
    Json params;
    std::vector<midi::Note> notes;
    std::uint8_t midi::Note::*field;
    std::vector<std::int64_t> expected;
  };
  const Small small[] = {
      {"event.transpose", {{"semitones", 24}}, {pitched(110), pitched(20)}, &midi::Note::pitch, {44, 127}},
      {"event.transpose", {{"semitones", -500}}, {pitched(110)}, &midi::Note::pitch, {0}},
      {"event.change_velocity", {{"set", 0}}, {loud(80)}, &midi::Note::velocity, {1}},
      {"event.change_velocity", {{"add", 10.5}}, {loud(80)}, &midi::Note::velocity, {80}},
      {"event.change_velocity", {{"add", -100}}, {loud(80)}, &midi::Note::velocity, {1}},
      {"event.change_velocity", {{"scale", 1.5}}, {loud(81)}, &midi::Note::velocity, {122}},
      {"event.change_velocity", {{"min", 100}, {"max", 40}}, {loud(20), loud(70), loud(120)}, &midi::Note::velocity,
       {40, 70, 100}},
  };
  for (const auto& c : small) {
    SCOPED_TRACE(std::string(c.command) + " " + c.params.dump());
    Engine engine = midi_engine(c.notes);
    EXPECT_EQ(event_ok(engine, c.command, c.params), Json({{"notes", c.notes.size()}}));
    // Sorted again after the change: compare as a set of values.
    auto values = field_of(engine, c.field);
    std::sort(values.begin(), values.end());
    EXPECT_EQ(values, c.expected);
  }
}

TEST(MidiEventOperations, SkipMissingAndNonMidiTargets) {
  Engine engine = midi_engine({note_at(130)});
  EXPECT_EQ(event_ok(engine, "event.quantize", {{"clips", {99, 11}}}), Json({{"notes", 0}}));
  EXPECT_EQ(event_notes_of(engine)[0].start, 130);
  EXPECT_EQ(engine.undo_stack.size(), 1u);  // still a step of its own
  engine.replace_session([] {
    auto s = tssn::new_session();
    s.tracks = {testing::track(1)};
    return s;
  }());
  EXPECT_EQ(event_refusal(engine, "event.transpose", {{"semitones", 1}}),
            "`event.transpose` is not available: nothing is selected");
}

TEST(MidiEventOperations, RemoveDuplicatesKeepsTheLongest) {
  Engine engine = midi_engine({note_at(0, 240), note_at(0, 480), note_at(0, 100, 61)});
  EXPECT_EQ(event_ok(engine, "event.remove_duplicate_notes"), Json({{"removed", 1}}));
  EXPECT_EQ(field_of(engine, &midi::Note::length), (std::vector<std::int64_t>{480, 100}));
}

TEST(MidiNote, AddsOneNoteToTheFirstTarget) {
  Engine engine = midi_engine({});
  EXPECT_EQ(event_ok(engine, "event.midi_note", {{"clip", 10}}), Json({{"notes", 1}}));
  EXPECT_EQ(event_notes_of(engine)[0], note_at(0, 960, 60, 100));
  event_ok(engine, "event.midi_note", {{"clip", 10}, {"pitch", 200}, {"start_ticks", -5}, {"length_ticks", 0},
                                       {"velocity", 0}, {"channel", 20}});
  auto wild = note_at(0, 1, 127, 1);
  wild.channel = 15;
  EXPECT_THAT(event_notes_of(engine), ::testing::Contains(wild));

  struct Case {
    Json params;
    const char* sentence;
  };
  const Case cases[] = {
      {{{"clip", 11}}, "bad parameters for `event.midi_note`: not a MIDI clip"},
      {{{"clip", 99}}, "bad parameters for `event.midi_note`: not a MIDI clip"},
  };
  for (const auto& c : cases) {
    const auto before = engine.shared_session();
    EXPECT_EQ(event_refusal(engine, "event.midi_note", c.params), c.sentence);
    EXPECT_EQ(engine.session(), *before);
  }
  Engine nothing = midi_engine({});
  auto session = nothing.session();
  session.edit.selected_clips.clear();
  session.edit.selected_tracks = {1};
  session.edit.selection = {200000, 300000};  // over no clip
  nothing.replace_session(session);
  EXPECT_EQ(event_refusal(nothing, "event.midi_note"), "bad parameters for `event.midi_note`: `clip` required");
}

TEST(AllNotesOff, QueuesItsRequestWithoutChangingTheSession) {
  Engine engine = midi_engine({});
  engine.transport_requests.clear();
  const auto revision = engine.revision();
  EXPECT_EQ(event_ok(engine, "event.all_notes_off"), Json::object());
  EXPECT_EQ(engine.revision(), revision);
  EXPECT_THAT(engine.transport_requests, ElementsAre(TransportRequest{TransportRequestKind::AllNotesOff, 0}));
}

}  // namespace
}  // namespace tessaphon::engine

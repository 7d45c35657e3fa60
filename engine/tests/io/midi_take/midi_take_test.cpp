// MIDI takes built from synthetic captured event lists, and placed as clips of a pass.
#include "tessaphon/engine/io/midi_take/midi_take.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "session_builder.hpp"
#include "tessaphon/engine/core/engine.hpp"

namespace tessaphon::engine {
namespace {

// 48 kHz at 120 BPM: 25 samples a tick. The range covers ticks 1,920 to 5,760: L = 3,840.
constexpr std::int64_t kTick = 25;
constexpr MidiTakeRange kRange{48000, 144000};
constexpr std::int64_t kL = 3840;

constexpr std::int64_t at_tick(std::int64_t tick) { return kRange.start + tick * kTick; }

CapturedMidiEvent on(std::int64_t time, std::uint8_t pitch, std::uint8_t velocity = 100, std::uint8_t port = 0,
                     std::uint8_t channel = 0) {
  return {time, port, static_cast<std::uint8_t>(0x90 | channel), pitch, velocity};
}
CapturedMidiEvent off(std::int64_t time, std::uint8_t pitch, std::uint8_t release = 40, std::uint8_t port = 0) {
  return {time, port, 0x80, pitch, release};
}
CapturedMidiEvent marker(std::int64_t time, std::uint8_t status, std::uint8_t port = 0) {
  return {time, port, status, 0, 0};
}

// (start, length, pitch, release velocity) of each note, in sequence order.
using NoteRows = std::vector<std::tuple<std::int64_t, std::int64_t, int, int>>;
NoteRows rows_of(const midi::Sequence& sequence) {
  NoteRows rows;
  for (const auto& n : sequence.notes) rows.emplace_back(n.start, n.length, n.pitch, n.release_velocity);
  return rows;
}

const std::vector<std::string> kDevices = {"Keys", "Pads"};

TEST(BuildMidiTake, TurnsEventsIntoNotes) {
  struct Case {
    const char* what;
    std::vector<CapturedMidiEvent> events;
    LoopPassInfo loop;
    NoteRows notes;
  };
  const Case cases[] = {
      {"pressed in the pre-roll", {on(24000, 60), off(at_tick(480), 60)}, {}, {{0, 480, 60, 40}}},
      {"released in the pre-roll", {on(24000, 60), off(30000, 60)}, {}, {}},
      {"two note-ons of one key", {on(at_tick(960), 62), on(at_tick(1440), 62)}, {},
       {{960, 480, 62, 64}, {1440, kL - 1440, 62, 64}}},
      {"note-on with velocity 0", {on(at_tick(0), 64), on(at_tick(100), 64, 0)}, {}, {{0, 100, 64, 64}}},
      {"note-off with release 0", {on(at_tick(0), 64), off(at_tick(100), 64, 0)}, {}, {{0, 100, 64, 0}}},
      {"held at a confirmed loop end", {on(at_tick(100), 65)}, {LoopPassInfo::Kind::LoopConfirmed, at_tick(600)},
       {{100, 500, 65, 64}}},
      {"held at an unconfirmed loop end", {on(at_tick(100), 65)}, {LoopPassInfo::Kind::LoopUnconfirmed, 0},
       {{100, kL - 100, 65, 64}}},
      {"across the loop's wrap", {on(at_tick(kL - 100), 67), marker(at_tick(kL), kPassMarker), off(at_tick(50), 67)},
       {LoopPassInfo::Kind::LoopUnconfirmed, 0}, {{0, 50, 67, 40}, {kL - 100, 100, 67, 64}}},
      {"a drop in the range ends its port's notes",
       {on(at_tick(10), 60), on(at_tick(10), 61, 100, 1), marker(at_tick(300), kDropMarker, 0), off(at_tick(400), 60),
        off(at_tick(500), 61, 40, 1)},
       {}, {{10, 290, 60, 64}, {10, 490, 61, 40}}},
      {"a drop before the range forgets older notes",
       {on(20000, 60), marker(30000, kDropMarker, kEveryPort), off(at_tick(200), 60)}, {}, {}},
      {"events after the end are ignored", {on(at_tick(10), 60), off(kRange.end, 60)}, {}, {{10, kL - 10, 60, 64}}},
  };
  const auto session = tssn::new_session();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto take = build_midi_take(session, {1, std::nullopt, std::nullopt}, kRange, c.loop, c.events, kDevices);
    EXPECT_EQ(rows_of(take), c.notes);
  }
}

TEST(BuildMidiTake, FiltersKindsDevicesAndChannels) {
  auto session = tssn::new_session();
  session.edit.flags.insert("midi.filter.cc");
  const std::vector<CapturedMidiEvent> events = {
      {at_tick(0), 0, 0xB0, 7, 100},   // filtered control change
      {at_tick(0), 0, 0xE0, 0, 64},    // pitch bend centre
      {at_tick(0), 0, 0xF0, 1, 2},     // system exclusive: never recorded
      {at_tick(5), 0, 0xC3, 12, 0},    // program on channel 3
      on(at_tick(10), 60), off(at_tick(20), 60),
      on(at_tick(30), 61, 100, 2), off(at_tick(40), 61, 40, 2),  // a port beyond the device list
      on(at_tick(50), 62, 100, 1, 3), off(at_tick(60), 62),
  };
  const auto any = build_midi_take(session, {1, std::nullopt, std::nullopt}, kRange, {}, events, kDevices);
  EXPECT_EQ(rows_of(any).size(), 3u);
  ASSERT_EQ(any.ctrls.size(), 2u);
  EXPECT_EQ(any.ctrls[0].kind.kind, midi::CtrlKind::Kind::PitchBend);
  EXPECT_EQ(any.ctrls[0].value, 0);
  EXPECT_EQ(any.ctrls[1].kind.kind, midi::CtrlKind::Kind::Program);
  EXPECT_TRUE(any.sysex.empty());

  const auto keys = build_midi_take(session, {1, "Keys", std::nullopt}, kRange, {}, events, kDevices);
  EXPECT_EQ(rows_of(keys), (NoteRows{{10, 10, 60, 40}}));
  const auto channel0 = build_midi_take(session, {1, std::nullopt, 0}, kRange, {}, events, kDevices);
  EXPECT_EQ(rows_of(channel0).size(), 2u);
  EXPECT_EQ(channel0.ctrls.size(), 1u);
}

TEST(BuildMidiTake, UsesOnlyTheFirstMillionOrSoEventsOfAPass) {
  std::vector<CapturedMidiEvent> events(kTakeEventLimit + 1, CapturedMidiEvent{at_tick(5), 0, 0xF8, 0, 0});
  events.front() = on(at_tick(1), 70);
  events[kTakeEventLimit - 1] = marker(at_tick(7), kDropMarker, 1);  // the last event used
  events.back() = off(at_tick(2), 70);                               // beyond the limit
  const auto session = tssn::new_session();
  const LoopPassInfo confirmed{LoopPassInfo::Kind::LoopConfirmed, at_tick(100)};
  const auto take = build_midi_take(session, {1, std::nullopt, std::nullopt}, kRange, confirmed, events, kDevices);
  // The pass end is not trusted when events were lost: the note lasts to the take's end.
  EXPECT_EQ(rows_of(take), (NoteRows{{1, kL - 1, 70, 64}}));

  Engine engine = engine_new([] {
    auto s = tssn::new_session();
    s.tracks = {testing::track(1, {}, tssn::TrackKind::Midi)};
    return s;
  }());
  const std::vector<ArmedMidiInput> armed = {{1, std::nullopt, std::nullopt}};
  EXPECT_EQ(commit_midi_takes(engine, kRange, {}, events, kDevices, armed, false).drops, 2u);
}

Engine take_engine() {
  auto session = tssn::new_session();
  session.next_id = 70;
  session.tracks = {testing::track(1, {}, tssn::TrackKind::Midi), testing::track(2, {}, tssn::TrackKind::Instrument),
                    testing::track(3, {}, tssn::TrackKind::Midi)};
  session.tracks[2].playlists.clear();  // nowhere to put a clip
  return engine_new(std::move(session));
}

TEST(CommitMidiTakes, PlacesOneClipPerTrackWithInputAndOneUndoStep) {
  Engine engine = take_engine();
  const std::vector<CapturedMidiEvent> events = {on(at_tick(10), 60), off(at_tick(20), 60),
                                                 on(at_tick(10), 72, 90, 1), off(at_tick(20), 72, 40, 1),
                                                 marker(at_tick(30), kDropMarker, 1), marker(10, kDropMarker)};
  const std::vector<ArmedMidiInput> armed = {
      {1, "Keys", std::nullopt}, {2, "Nothing", std::nullopt}, {3, std::nullopt, std::nullopt}, {9, std::nullopt, std::nullopt}};
  const auto outcome = commit_midi_takes(engine, kRange, {}, events, kDevices, armed, false);
  // Track 2 heard nothing; track 3 has no playlist, so its take is not among the clips.
  EXPECT_EQ(outcome.clip_ids, (std::vector<std::uint64_t>{70}));
  EXPECT_EQ(outcome.drops, 1u);
  const auto& clip = testing::clip_at(engine.session(), 0, 0);
  EXPECT_EQ(std::tuple(clip.id, clip.name, clip.start, clip.length), std::tuple(std::uint64_t{70}, std::string("Track 1"), kRange.start, kRange.end - kRange.start));
  EXPECT_EQ(rows_of(clip.content.sequence), (NoteRows{{10, 10, 60, 40}}));
  ASSERT_EQ(engine.undo_stack.size(), 1u);
  EXPECT_EQ(engine.undo_stack.back().title, "Record");
  EXPECT_TRUE(engine.undo_stack.back().session->tracks[0].playlists[0].clips.empty());
}

TEST(CommitMidiTakes, PushesNoStepWhenSuppressedOrEmpty) {
  const std::vector<ArmedMidiInput> armed = {{1, std::nullopt, std::nullopt}};
  Engine suppressed = take_engine();
  EXPECT_EQ(commit_midi_takes(suppressed, kRange, {}, std::vector<CapturedMidiEvent>{on(at_tick(1), 60)}, kDevices, armed, true).clip_ids.size(), 1u);
  EXPECT_TRUE(suppressed.undo_stack.empty());

  Engine filtered = take_engine();
  auto session = filtered.session();
  session.edit.flags.insert("midi.filter.notes");
  filtered.replace_session(session);
  const auto before = filtered.shared_session();
  EXPECT_TRUE(commit_midi_takes(filtered, kRange, {}, std::vector<CapturedMidiEvent>{on(at_tick(1), 60)}, kDevices, armed, false).clip_ids.empty());
  EXPECT_TRUE(filtered.undo_stack.empty());
  EXPECT_EQ(filtered.shared_session(), before);
  EXPECT_TRUE(commit_midi_takes(filtered, {100, 100}, {}, {}, kDevices, armed, false).clip_ids.empty());
}

}  // namespace
}  // namespace tessaphon::engine

// The live side of an instrument's MIDI: live notes against clip notes, sustain, the controller
// chase table, restored defaults and input changes, on a tracker and a recording instrument.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "session_fixture.hpp"
#include "tessaphon/mix/graph_state.hpp"
#include "tessaphon/mix/midi_tracker.hpp"
#include "test_plugins.hpp"

namespace tessaphon::mix {
namespace {

using namespace testing;
using Calls = std::vector<std::string>;

std::string midi(std::size_t at, std::uint8_t status, std::uint8_t d1, std::uint8_t d2) {
  return "midi " + std::to_string(at) + " " + std::to_string(dsp::pack_midi_message(status, d1, d2));
}

LiveMidiEvent ev(std::uint32_t at, std::uint8_t status, std::uint8_t d1, std::uint8_t d2, std::uint8_t port = 0) {
  return {at, status, d1, d2, port};
}

struct Rig {
  std::shared_ptr<CallLog> log = std::make_shared<CallLog>();
  RecorderPlugin instrument{log};
  MidiTracker tracker = new_midi_tracker();
  std::vector<MidiInputPort> ports{{"Keys", 0}, {"Pads", 0}, {"Keys", 7}};
  MidiInputFilter filter;

  void route(std::vector<LiveMidiEvent> events, std::uint64_t frames = 512) {
    route_live_midi(tracker, filter, instrument, events, ports, frames);
  }
  Calls take() { return std::exchange(log->calls, {}); }
};

struct RouteCase {
  const char* name;
  const char* input;                           // route text of the track's input
  std::vector<LiveMidiEvent> before;           // played in an earlier cycle
  std::vector<std::uint8_t> clip_notes;        // sounding from clips this cycle
  std::vector<std::pair<std::uint64_t, std::uint8_t>> queued;  // clip note-offs held back this cycle
  std::vector<LiveMidiEvent> events;
  Calls expected;
};

TEST(InstrumentMidi, LiveEventsAgainstClipNotesSustainAndSelection) {
  const std::vector<RouteCase> cases = {
      {"a clip holding the note keeps it through a live press and release", "", {}, {60}, {},
       {ev(10, 0x90, 60, 90), ev(20, 0x80, 60, 0)}, {"on 10 60 90"}},
      {"a clip note-off while the player holds the note waits and is discarded", "", {ev(5, 0x90, 60, 90)}, {},
       {{100, 60}}, {}, {}},
      {"released before the clip's note-off: one note-off at the clip's offset", "", {ev(5, 0x90, 60, 90)}, {},
       {{100, 60}}, {ev(40, 0x80, 60, 0)}, {"off 100 60"}},
      {"released after the clip's note-off: one note-off at the release", "", {ev(5, 0x90, 60, 90)}, {},
       {{100, 60}}, {ev(300, 0x80, 60, 0)}, {"off 300 60"}},
      {"struck again after a release: the clip's note-off between ends the first stroke", "",
       {ev(5, 0x90, 60, 90)}, {}, {{100, 60}}, {ev(40, 0x80, 60, 0), ev(200, 0x90, 60, 70)},
       {"off 100 60", "on 200 60 70"}},
      {"the sustain pedal holds the note and never reaches the instrument", "", {}, {}, {},
       {ev(1, 0xB0, 64, 127), ev(2, 0x90, 60, 90), ev(3, 0x80, 60, 0), ev(9, 0xB0, 64, 0)},
       {"on 2 60 90", "off 9 60"}},
      {"all notes off on channel 2 ends only channel 2's notes", "", {ev(0, 0x90, 60, 90), ev(0, 0x91, 62, 90)}, {},
       {}, {ev(4, 0xB1, 123, 0)}, {"off 4 62"}},
      {"a note-on with velocity 0 ends the note", "", {}, {}, {}, {ev(1, 0x90, 60, 90), ev(2, 0x90, 60, 0)},
       {"on 1 60 90", "off 2 60"}},
      {"a note-off for a note not held is ignored", "", {}, {}, {}, {ev(1, 0x80, 61, 0)}, {}},
      {"controller 74 on channel 5 goes out on channel 1", "", {}, {}, {}, {ev(3, 0xB4, 74, 99)},
       {midi(3, 0xB0, 74, 99)}},
      {"program change and channel pressure lose their second data byte", "", {}, {}, {},
       {ev(1, 0xC3, 5, 99), ev(2, 0xD0, 40, 99)}, {midi(1, 0xC0, 5, 0), midi(2, 0xD0, 40, 0)}},
      {"system messages and mode controllers are dropped", "", {}, {}, {},
       {ev(1, 0xF8, 0, 0), ev(2, 0x40, 1, 1), ev(3, 0xB0, 121, 0), ev(4, 0xB0, 126, 0)}, {}},
      {"offsets past the cycle end land on its last sample; data bytes lose bit 7", "", {}, {}, {},
       {ev(9999, 0x90, 0x80 | 60, 0x80 | 90)}, {"on 511 60 90"}},
      {"a named port admits only the unmarked port of that name", "MIDI:*:Keys", {}, {}, {},
       {ev(1, 0x90, 60, 90, 0), ev(2, 0x90, 61, 90, 1), ev(3, 0x90, 62, 90, 2), ev(4, 0x90, 63, 90, 9)},
       {"on 1 60 90"}},
      {"a channel filter drops the other channels", "MIDI:3:*", {}, {}, {},
       {ev(1, 0x90, 60, 90), ev(2, 0x92, 61, 90)}, {"on 2 61 90"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Rig rig;
    const auto route = tssn::OutputTarget::to_hardware(c.input);
    rig.filter = midi_input_filter(route);
    rig.route(c.before);
    rig.take();
    for (const auto n : c.clip_notes) rig.tracker.clip_notes.set(n);
    for (const auto& [at, note] : c.queued) EXPECT_TRUE(queue_clip_note_off(rig.tracker, at, note));
    rig.route(c.events);
    EXPECT_EQ(rig.take(), c.expected);
    EXPECT_EQ(rig.tracker.pending_count, 0u);
  }
}

TEST(InstrumentMidi, TheQueueHoldsSixteenClipNoteOffs) {
  MidiTracker tracker = new_midi_tracker();
  for (std::uint8_t n = 0; n < 16; ++n) EXPECT_TRUE(queue_clip_note_off(tracker, n, n));
  EXPECT_FALSE(queue_clip_note_off(tracker, 20, 20));
  EXPECT_EQ(tracker.pending_count, 16u);
}

TEST(InstrumentMidi, TheOldestChasedControllerMakesRoomAndIsRemembered) {
  Rig rig;
  rig.route({ev(0, 0xB5, 0, 1, 3)});  // controller 0, channel 6, port 3: the oldest
  for (std::uint8_t cc = 1; cc < 64; ++cc) rig.route({ev(0, 0xB0, cc, 1, 0)});
  EXPECT_EQ(rig.tracker.evicted_ports, 0u);
  rig.route({ev(0, 0xB0, 70, 9, 0)});  // the 65th controller
  EXPECT_EQ(rig.tracker.evicted_ports, std::uint64_t{1} << 3);
  EXPECT_EQ(rig.tracker.evicted_channels, 1u << 5);
  rig.take();
  resend_chased_controllers(rig.tracker, rig.instrument);
  const Calls sent = rig.take();
  ASSERT_EQ(sent.size(), 64u);
  EXPECT_EQ(sent.front(), midi(0, 0xB0, 1, 1));
  EXPECT_EQ(sent.back(), midi(0, 0xB0, 70, 9));
  // The same controller from the same port replaces its entry instead of taking a new one.
  rig.route({ev(0, 0xB0, 70, 10, 0)});
  rig.take();
  resend_chased_controllers(rig.tracker, rig.instrument);
  EXPECT_EQ(rig.take().back(), midi(0, 0xB0, 70, 10));
}

TEST(InstrumentMidi, SeventeenPairsShareTheSixteenthSource) {
  Rig rig;
  for (std::uint8_t i = 0; i < 17; ++i) {
    rig.route({ev(0, static_cast<std::uint8_t>(0x90 | (i % 16)), static_cast<std::uint8_t>(40 + i), 90,
                  static_cast<std::uint8_t>(i / 16))});
  }
  const LiveSource& last = rig.tracker.sources.back();
  EXPECT_TRUE(last.merged);
  EXPECT_EQ(last.port_mask, 0b11u);
  EXPECT_TRUE(last.held.test(55) && last.held.test(56));
  rig.take();
  // The seventeenth pair's release finds the merged source and ends its note.
  rig.route({ev(7, 0x90, 56, 0, 1)});
  EXPECT_EQ(rig.take(), Calls{"off 7 56"});
  // All notes off on a merged pair ends every merged note, not the other sources' notes.
  rig.route({ev(8, 0xB0, 123, 0, 1)});
  EXPECT_EQ(rig.take(), Calls{"off 8 55"});
  EXPECT_TRUE(note_held_by_live_input(rig.tracker, 40));
}

struct RestoreCase {
  const char* name;
  std::vector<LiveMidiEvent> live;
  std::vector<std::uint8_t> clip_controllers;
  Calls expected;
};

TEST(InstrumentMidi, DefaultsReturnAfterTheTrackStopsListening) {
  const std::vector<RestoreCase> cases = {
      {"live volume 30 is replaced by 100", {ev(0, 0xB0, 7, 30)}, {}, {midi(0, 0xB0, 7, 100)}},
      {"unless the clips set the volume", {ev(0, 0xB0, 7, 30)}, {7}, {}},
      {"live pan returns to the centre", {ev(0, 0xB3, 10, 0)}, {}, {midi(0, 0xB0, 10, 64)}},
      {"other controllers have no default to restore", {ev(0, 0xB0, 1, 30)}, {}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Rig rig;
    rig.route(c.live);
    rig.take();
    EXPECT_TRUE(release_live_notes(rig.tracker, rig.instrument));
    EXPECT_FALSE(release_live_notes(rig.tracker, rig.instrument));
    std::bitset<128> clip;
    for (const auto n : c.clip_controllers) clip.set(n);
    reset_controllers(rig.tracker, clip, rig.instrument);
    EXPECT_EQ(rig.take(), c.expected);
    reset_controllers(rig.tracker, clip, rig.instrument);  // restored once only
    EXPECT_EQ(rig.take(), Calls{});
  }
}

TEST(InstrumentMidi, ReleasingLiveNotesSparesClipNotesAndWaitingNoteOffs) {
  Rig rig;
  rig.route({ev(0, 0x90, 60, 90), ev(0, 0x90, 62, 90), ev(0, 0x90, 64, 90)});
  rig.take();
  rig.tracker.clip_notes.set(62);
  queue_clip_note_off(rig.tracker, 50, 64);
  EXPECT_FALSE(release_live_notes(rig.tracker, rig.instrument));
  // 60 ends now, 62 keeps sounding for the clip, 64 ends at its clip note-off.
  EXPECT_EQ(rig.take(), (Calls{"off 0 60", "off 50 64"}));
  EXPECT_FALSE(note_held_by_live_input(rig.tracker, 60));
}

TEST(InstrumentMidi, APortChangeForgetsThatPortOnly) {
  Rig rig;
  rig.route({ev(0, 0x90, 60, 90, 0), ev(0, 0x90, 61, 90, 1), ev(1, 0xB0, 74, 20, 0), ev(2, 0xB0, 7, 30, 1)});
  rig.take();
  EXPECT_FALSE(apply_midi_input_changes(rig.tracker, rig.filter, 0, rig.ports, rig.instrument));
  EXPECT_EQ(rig.take(), Calls{});
  EXPECT_TRUE(apply_midi_input_changes(rig.tracker, rig.filter, 0b10, rig.ports, rig.instrument));
  EXPECT_EQ(rig.take(), Calls{"off 0 61"});
  resend_chased_controllers(rig.tracker, rig.instrument);
  reset_controllers(rig.tracker, {}, rig.instrument);
  EXPECT_EQ(rig.take(), (Calls{midi(0, 0xB0, 74, 20), midi(0, 0xB0, 7, 100)}));
  EXPECT_TRUE(note_held_by_live_input(rig.tracker, 60));
}

TEST(InstrumentMidi, ANarrowerSelectionForgetsWhatItNoLongerAccepts) {
  Rig rig;
  rig.route({ev(0, 0x90, 60, 90, 0), ev(0, 0x91, 61, 90, 0), ev(0, 0x90, 62, 90, 1), ev(1, 0xB1, 10, 0, 0),
             ev(1, 0xB0, 74, 5, 0)});
  rig.take();
  const auto route = tssn::OutputTarget::to_hardware("MIDI:1:Keys");
  rig.filter = midi_input_filter(route);
  EXPECT_TRUE(apply_midi_input_changes(rig.tracker, rig.filter, 0, rig.ports, rig.instrument));
  EXPECT_EQ(rig.take(), (Calls{"off 0 61", "off 0 62"}));
  reset_controllers(rig.tracker, {}, rig.instrument);
  resend_chased_controllers(rig.tracker, rig.instrument);
  EXPECT_EQ(rig.take(), (Calls{midi(0, 0xB0, 10, 64), midi(0, 0xB0, 74, 5)}));
  // Nothing more to forget under the same selection.
  EXPECT_FALSE(apply_midi_input_changes(rig.tracker, rig.filter, 0, rig.ports, rig.instrument));
}

TEST(InstrumentMidi, ATransportRestartKeepsTheDefaultsDue) {
  Rig rig;
  rig.route({ev(0, 0xB0, 7, 30), ev(0, 0x90, 60, 90)});
  restart_midi_tracker(rig.tracker);
  EXPECT_FALSE(note_held_by_live_input(rig.tracker, 60));
  rig.take();
  reset_controllers(rig.tracker, {}, rig.instrument);
  EXPECT_EQ(rig.take(), Calls{midi(0, 0xB0, 7, 100)});
}

TEST(InstrumentMidi, TheGraphResendsLiveControllersAfterAPortChange) {
  auto s = tssn::new_session();
  auto inst = track_of(1, tssn::TrackKind::Instrument, stereo());
  inst.instrument = hosted("clap:recorder");
  inst.mixer.input_monitor = true;
  s.tracks.push_back(inst);
  auto log = std::make_shared<CallLog>();
  auto state = real_time_state();
  prepare(state, 1, kInstrumentSlot, "clap:recorder", std::make_unique<RecorderPlugin>(log), 2);
  state.midi_ports = std::make_shared<const std::vector<MidiInputPort>>(
      std::vector<MidiInputPort>{{"Keys", 0}, {"Pads", 0}});
  state.stopped = true;
  std::vector<std::vector<float>> out(2, std::vector<float>(512));
  state.live_midi_events = {{3, 0xB4, 74, 99, 0}, {4, 0xB0, 1, 20, 1}};
  evaluate_mix_graph(state, s, 0, 512, out);
  EXPECT_EQ(std::count(log->calls.begin(), log->calls.end(), midi(3, 0xB0, 74, 99)), 1);
  state.live_midi_events.clear();
  state.changed_ports_mask = 0b10;
  log->calls.clear();
  evaluate_mix_graph(state, s, 0, 512, out);
  EXPECT_EQ(std::count(log->calls.begin(), log->calls.end(), midi(0, 0xB0, 74, 99)), 1);
  EXPECT_EQ(std::count(log->calls.begin(), log->calls.end(), midi(0, 0xB0, 1, 20)), 0);
  // The cycle consumed the change: the next one sends nothing again.
  EXPECT_EQ(state.changed_ports_mask, 0u);
  log->calls.clear();
  evaluate_mix_graph(state, s, 0, 512, out);
  EXPECT_EQ(std::count(log->calls.begin(), log->calls.end(), midi(0, 0xB0, 74, 99)), 0);
}

}  // namespace
}  // namespace tessaphon::mix

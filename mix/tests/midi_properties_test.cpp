#include <gtest/gtest.h>

#include "session_fixture.hpp"
#include "test_plugins.hpp"

namespace tessaphon::mix {
namespace {

using namespace testing;

// One instrument track with one MIDI clip at sample 0 (120 BPM, 48 kHz: 25 samples a tick),
// played through one 4800-sample cycle from `position`; the calls other than prepare are returned.
std::vector<std::string> play(const std::vector<midi::Note>& notes, const std::vector<midi::CtrlEvent>& ctrls,
                              const std::map<std::string, double>& values, std::int64_t position = 0,
                              std::int64_t clip_length = 100000) {
  auto s = tssn::new_session();
  for (const auto& [k, v] : values) s.edit.values[k] = v;
  auto inst = track_of(1, tssn::TrackKind::Instrument, stereo());
  inst.instrument = hosted("clap:recorder");
  tssn::Clip clip;
  clip.id = 3;
  clip.length = clip_length;
  clip.content.kind = tssn::ClipContent::Kind::Midi;
  clip.content.sequence.notes = notes;
  clip.content.sequence.ctrls = ctrls;
  inst.playlists[0].clips = std::vector<tssn::Clip>{clip};
  s.tracks.push_back(inst);
  auto log = std::make_shared<CallLog>();
  auto state = new_mix_graph_state(4800, 48000.0f);
  state.use_prepared = true;
  prepare(state, 1, kInstrumentSlot, "clap:recorder", std::make_unique<RecorderPlugin>(log), 2);
  state.stopped = false;
  std::vector<std::vector<float>> out(2, std::vector<float>(4800));
  evaluate_mix_graph(state, s, position, 4800, out);
  std::vector<std::string> calls;
  for (const auto& c : log->calls) {
    if (!c.starts_with("prepare") && c != "midi 0 " + std::to_string(0x79B0)) calls.push_back(c);
  }
  return calls;
}

midi::Note n(std::uint8_t pitch, std::uint8_t velocity, std::int64_t start, std::int64_t length) {
  return {pitch, velocity, 64, 0, start, length};
}

TEST(MidiProperties, RealTimePropertiesTable) {
  struct Case {
    const char* name;
    midi::Note note;
    std::map<std::string, double> values;
    std::vector<std::string> calls;
  };
  const Case cases[] = {
      {"none", n(60, 100, 10, 20), {}, {"on 250 60 100", "off 750 60"}},
      {"velocity +20", n(60, 120, 10, 20), {{"rtp.1.velocity", 20}}, {"on 250 60 127", "off 750 60"}},
      {"velocity -127", n(60, 120, 10, 20), {{"rtp.1.velocity", -127}}, {"on 250 60 1", "off 750 60"}},
      {"transpose 12", n(120, 100, 10, 20), {{"rtp.1.transpose", 12}}, {"on 250 127 100", "off 750 127"}},
      {"transpose -24", n(10, 100, 10, 20), {{"rtp.1.transpose", -24}}, {"on 250 0 100", "off 750 0"}},
      {"duration 1", n(60, 100, 10, 50), {{"rtp.1.duration", 1}}, {"on 250 60 100", "off 275 60"}},
      {"duration 5000", n(60, 100, 10, 5), {{"rtp.1.duration", 5000}}, {"on 250 60 100", "off 1500 60"}},
      {"delay before the clip", n(60, 100, 10, 20), {{"rtp.1.delay", -100}}, {"on 0 60 100", "off 500 60"}},
      {"track offset 480", n(60, 100, 10, 20), {{"midi.offset.1", 480}}, {"on 730 60 100", "off 1230 60"}},
      {"track offset as +001", n(60, 100, 10, 20), {{"midi.offset.+001", 480}}, {"on 730 60 100", "off 1230 60"}},
      {"offset of track 12", n(60, 100, 10, 20), {{"midi.offset.12", 480}}, {"on 250 60 100", "off 750 60"}},
      {"ends at the clip end", n(60, 100, 10, 1000), {}, {"on 250 60 100", "off 3000 60"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(play({c.note}, {}, c.values, 0, 3000), c.calls) << c.name;
  }
}

TEST(MidiProperties, ChaseStartsSoundingNotesAndResendsControllers) {
  const std::vector<midi::CtrlEvent> ctrls = {
      {40, 0, {midi::CtrlKind::Kind::Cc, 7}, 50},
      {80, 0, {midi::CtrlKind::Kind::Cc, 7}, 60},
      {80, 0, {midi::CtrlKind::Kind::Cc, 7}, 70},  // same sample: the later one wins
      {90, 0, {midi::CtrlKind::Kind::Program, 0}, 5},
      {100, 0, {midi::CtrlKind::Kind::PolyPressure, 60}, 9},  // never chased
  };
  const auto calls = play({n(60, 100, 0, 1000)}, ctrls, {}, 4800);
  const std::vector<std::string> expected = {"midi 0 " + std::to_string(0xB0 | 7 << 8 | 70 << 16),
                                             "midi 0 " + std::to_string(0xC0 | 5 << 8), "on 0 60 100"};
  EXPECT_EQ(calls, expected);
}

}  // namespace
}  // namespace tessaphon::mix

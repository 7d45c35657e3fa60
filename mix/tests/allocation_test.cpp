// Counts heap allocations made on the test thread while it plays the audio thread's part.
#include <gtest/gtest.h>

#include "session_fixture.hpp"
#include "tessaphon/base/audio_thread.hpp"
#include "tessaphon/base/testing/counting_allocator.hpp"
#include "test_plugins.hpp"

namespace tessaphon::mix {
namespace {

using namespace testing;
using tssn::AutoParam;
using tssn::TrackKind;

tssn::Session busy_session() {
  auto s = tssn::new_session();
  s.edit.click = true;
  add_constant_source(s, 1, 2, 200000, 0.25f);
  // Clip effects on a stereo track with pan and volume automation and a latency insert.
  auto fx = audio_track(1, stereo(), 11, 1, 200000);
  s.edit.values["clip_fx.11.eq.input_gain"] = 2.0;
  s.edit.values["clip_fx.11.comp.threshold"] = -12.0;
  s.edit.values["clip_fx.11.gain"] = -3.0;
  fx.automation.push_back({AutoParam{AutoParam::Kind::Pan, 0, {}}, {{0, -1.0f}, {100000, 1.0f}}, true});
  fx.automation.push_back({AutoParam{AutoParam::Kind::Volume, 0, {}}, {{0, -6.0f}, {50000, 0.0f}}, true});
  fx.mixer.inserts[0] = hosted("clap:latency");
  s.tracks.push_back(fx);
  // A mono track with a pre-fader send panned and muted by lanes into a stereo bus.
  s.busses.push_back(tssn::Bus{50, "FX", stereo()});
  auto send = audio_track(2, mono(), 12, 1, 200000);
  send.mixer.sends[0] = tssn::SendSlot{tssn::OutputTarget::to_bus(50), -3.0f, 0.0f, false, true, true, {}};
  send.automation.push_back({AutoParam{AutoParam::Kind::SendPan, 0, {}}, {{0, -1.0f}, {80000, 1.0f}}, true});
  send.automation.push_back({AutoParam{AutoParam::Kind::SendMute, 0, {}}, {{0, 0.0f}, {30000, 1.0f}, {31000, 0.0f}}, true});
  s.tracks.push_back(send);
  auto aux = track_of(3, TrackKind::Aux, stereo());
  aux.mixer.input = tssn::OutputTarget::to_bus(50);
  s.tracks.push_back(aux);
  // An instrument played by a MIDI clip and by live input.
  auto inst = track_of(4, TrackKind::Instrument, stereo());
  inst.instrument = hosted("clap:synth");
  inst.mixer.input_monitor = true;
  inst.mixer.input = tssn::OutputTarget::to_hardware("MIDI:1:Keys");
  tssn::Clip midi;
  midi.id = 13;
  midi.start = 0;
  midi.length = 200000;
  midi.content.kind = tssn::ClipContent::Kind::Midi;
  for (std::int64_t tick = 0; tick < 7000; tick += 96) {
    midi.content.sequence.notes.push_back({60, 100, 64, 0, tick, 48});
    midi.content.sequence.ctrls.push_back({tick + 10, 0, {midi::CtrlKind::Kind::Cc, 1}, static_cast<std::int32_t>(tick % 128)});
  }
  inst.playlists[0].clips = std::vector<tssn::Clip>{midi};
  s.tracks.push_back(inst);
  auto master = track_of(9, TrackKind::Master, stereo());
  master.mixer.inserts[0] = tssn::Insert{"gain", {{"gain", -1.0f}}, false, true, {}, {}, {}};
  s.tracks.push_back(master);
  return s;
}

TEST(RealTimeAllocation, SteadyCyclesAllocateNothing) {
  const auto s = busy_session();
  auto state = real_time_state();
  state.click_enabled = true;
  prepare(state, 1, 0, "clap:latency", std::make_unique<LatencyPlugin>(64), 2);
  prepare(state, 4, kInstrumentSlot, "clap:synth", std::make_unique<GainPlugin>(), 2);
  std::vector<std::vector<float>> out(2, std::vector<float>(kRealTimeBlock));
  base::audio_thread_flag() = true;
  state.midi_ports = std::make_shared<const std::vector<MidiInputPort>>(
      std::vector<MidiInputPort>{{"Keys", 0}, {"Pads", 0}});
  std::int64_t position = 0;
  int count = 0;
  auto cycle = [&] {
    state.stopped = false;
    state.live_midi_events.clear();
    // Live notes under sustain against the clip's note 64, controllers to chase, another port's
    // notes to drop, and now and then a port change that sends the chased controllers again.
    state.live_midi_events.push_back({1, 0xB0, 64, 127, 0});
    state.live_midi_events.push_back({5, 0x90, 64, 90, 0});
    state.live_midi_events.push_back({6, 0x90, 67, 90, 1});
    state.live_midi_events.push_back({7, 0xB0, static_cast<std::uint8_t>(count % 100), 40, 0});
    state.live_midi_events.push_back({8, 0xE0, 0, 64, 0});
    state.live_midi_events.push_back({300, 0x80, 64, 0, 0});
    state.live_midi_events.push_back({400, 0xB0, 64, 0, 0});
    state.changed_ports_mask = count % 17 == 0 ? 0b01 : 0;
    ++count;
    evaluate_mix_graph(state, s, position, kRealTimeBlock, out);
    state.hand_back.clear();
    position += kRealTimeBlock;
  };
  for (int i = 0; i < 4; ++i) cycle();
  std::uint64_t allocations = 0;
  {
    const base::testing::AllocationCounter counter;
    for (int i = 0; i < 200; ++i) cycle();
    allocations = counter.count();
  }
  base::audio_thread_flag() = false;
  EXPECT_EQ(allocations, 0u);
  // The graph did real work in those cycles.
  EXPECT_GT(state.main_meter.left + state.main_meter.right, 0.0f);
  EXPECT_GT(state.meters[3].left + state.meters[3].right, 0.0f);
}

}  // namespace
}  // namespace tessaphon::mix

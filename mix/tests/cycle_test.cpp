#include <gtest/gtest.h>

#include <cmath>
#include <thread>

#include "session_fixture.hpp"
#include "tessaphon/mix/channel_matrix.hpp"
#include "test_plugins.hpp"

namespace tessaphon::mix {
namespace {

using namespace testing;
using tssn::TrackKind;

constexpr float kCentre = 0.70794576f;  // -3 dB

TEST(CycleEvaluation, MonoPanLawReachesTheMainMix) {
  struct Case {
    float pan;
    float left;
    float right;
  };
  for (const Case c : {Case{-1.0f, 1.0f, 0.0f}, Case{0.0f, kCentre, kCentre}, Case{1.0f, 0.0f, 1.0f}}) {
    auto s = tssn::new_session();
    add_constant_source(s, 1, 1, 4096, 1.0f);
    auto t = audio_track(1, mono(), 1, 1, 4096);
    t.mixer.pan = {c.pan};
    s.tracks.push_back(t);
    auto state = real_time_state();
    const auto out = run_cycle(state, s, 0);
    EXPECT_NEAR(out[0][100], c.left, 1e-5f) << "pan " << c.pan;
    EXPECT_NEAR(out[1][100], c.right, 1e-5f) << "pan " << c.pan;
    if (c.pan == -1.0f) EXPECT_EQ(out[0][100], 1.0f);
  }
}

TEST(CycleEvaluation, SurroundTrackFoldsDownIntoStereo) {
  const float expected[6][2] = {{1, 0}, {0, 1}, {kSqrtHalf, kSqrtHalf}, {0, 0}, {kSqrtHalf, 0}, {0, kSqrtHalf}};
  for (std::size_t k = 0; k < 6; ++k) {
    auto s = tssn::new_session();
    std::vector<std::vector<float>> ch(6, std::vector<float>(1024, 0.0f));
    ch[k].assign(1024, 1.0f);
    add_source(s, 1, ch);
    s.tracks.push_back(audio_track(1, {tssn::ChannelVariant::Surround51, 0}, 1, 1, 1024));
    auto state = real_time_state();
    const auto out = run_cycle(state, s, 0);
    EXPECT_FLOAT_EQ(out[0][7], expected[k][0]) << "channel " << k;
    EXPECT_FLOAT_EQ(out[1][7], expected[k][1]) << "channel " << k;
  }
}

// Three hard-left mono tracks of levels 1, 2 and 4: the left output tells which were heard.
TEST(CycleEvaluation, SoloMuteAndVcaDecideWhoIsHeard) {
  struct Case {
    const char* name;
    void (*edit)(tssn::Session&);
    float left;
  };
  auto track = [](tssn::Session& s, std::uint64_t id) -> tssn::Track& { return s.tracks[id - 1]; };
  (void)track;
  const Case cases[] = {
      {"nothing", [](tssn::Session&) {}, 7.0f},
      {"A soloed", [](tssn::Session& s) { s.tracks[0].mixer.solo = true; }, 1.0f},
      {"A muted", [](tssn::Session& s) { s.tracks[0].mixer.mute = true; }, 6.0f},
      {"A soloed, C solo safe", [](tssn::Session& s) {
         s.tracks[0].mixer.solo = true;
         s.tracks[2].mixer.solo_safe = true;
       }, 5.0f},
      {"soloed VCA over B", [](tssn::Session& s) {
         s.tracks[3].mixer.solo = true;
         s.tracks[1].mixer.vca = 10;
       }, 2.0f},
      {"muted VCA over A", [](tssn::Session& s) {
         s.tracks[3].mixer.mute = true;
         s.tracks[0].mixer.vca = 10;
       }, 6.0f},
      {"VCA at -6 dB over C", [](tssn::Session& s) {
         s.tracks[3].mixer.volume_db = -6.0f;
         s.tracks[2].mixer.vca = 10;
       }, 3.0f + 4.0f * 0.50118723f},
      {"A inactive", [](tssn::Session& s) { s.tracks[0].inactive = true; }, 6.0f},
      {"inactive A soloed", [](tssn::Session& s) {
         s.tracks[0].inactive = true;
         s.tracks[0].mixer.solo = true;
       }, 6.0f},
  };
  for (const auto& c : cases) {
    auto s = tssn::new_session();
    const float levels[] = {1.0f, 2.0f, 4.0f};
    for (std::uint64_t i = 0; i < 3; ++i) {
      add_constant_source(s, i + 1, 1, 1024, levels[i]);
      auto t = audio_track(i + 1, mono(), i + 1, i + 1, 1024);
      t.mixer.pan = {-1.0f};
      s.tracks.push_back(t);
    }
    s.tracks.push_back(track_of(10, TrackKind::Vca, mono()));
    c.edit(s);
    auto state = real_time_state();
    const auto out = run_cycle(state, s, 0);
    EXPECT_NEAR(out[0][300], c.left, 1e-5f) << c.name;
  }
}

TEST(CycleEvaluation, VolumeAndMuteAutomationFollowTheMode) {
  auto base = tssn::new_session();
  add_constant_source(base, 1, 1, 1024, 1.0f);
  auto t = audio_track(1, mono(), 1, 1, 1024);
  t.mixer.pan = {-1.0f};
  t.automation.push_back({tssn::AutoParam{tssn::AutoParam::Kind::Volume, 0, {}}, {{100, -6.0f}, {300, 0.0f}}, true});
  t.automation.push_back({tssn::AutoParam{tssn::AutoParam::Kind::Mute, 0, {}}, {{400, 0.0f}, {450, 0.5f}}, true});
  base.tracks.push_back(t);
  struct Case {
    tssn::AutomationMode mode;
    float at_50;
    float at_200;
    float at_460;
  };
  const float mid = 0.70794576f;  // halfway between -6 and 0 dB
  for (const Case c : {Case{tssn::AutomationMode::Read, 0.50118723f, mid, 0.0f},
                       Case{tssn::AutomationMode::Write, 1.0f, 1.0f, 0.0f},
                       Case{tssn::AutomationMode::Off, 1.0f, 1.0f, 1.0f}}) {
    auto s = base;
    s.tracks[0].mixer.automation_mode = c.mode;
    auto state = real_time_state();
    const auto out = run_cycle(state, s, 0);
    EXPECT_NEAR(out[0][50], c.at_50, 1e-5f) << static_cast<int>(c.mode);
    EXPECT_NEAR(out[0][200], c.at_200, 1e-3f) << static_cast<int>(c.mode);
    EXPECT_EQ(out[0][460], c.at_460) << static_cast<int>(c.mode);
  }
}

std::size_t first_nonzero(const std::vector<float>& v) {
  for (std::size_t i = 0; i < v.size(); ++i) {
    if (v[i] != 0.0f) return i;
  }
  return v.size();
}

TEST(CycleEvaluation, LatencyCompensationAlignsTracks) {
  for (const bool compensate : {true, false}) {
    auto s = tssn::new_session();
    s.edit.delay_compensation = compensate;
    add_impulse_source(s, 1, 1024, 10);
    for (std::uint64_t id : {1, 2}) {
      auto t = audio_track(id, mono(), id, 1, 1024);
      t.mixer.pan = {-1.0f};
      s.tracks.push_back(t);
    }
    s.tracks[0].mixer.inserts[0] = hosted("clap:latency");
    auto state = real_time_state();
    prepare(state, 1, 0, "clap:latency", std::make_unique<LatencyPlugin>(256), 1);
    const auto out = run_cycle(state, s, 0);
    if (compensate) {
      EXPECT_EQ(out[0][266], 2.0f);
      EXPECT_EQ(first_nonzero(out[0]), 266u);
      EXPECT_EQ(state.total_latency, 256u);
    } else {
      EXPECT_EQ(out[0][10], 1.0f);
      EXPECT_EQ(out[0][266], 1.0f);
      EXPECT_EQ(state.total_latency, 0u);
    }
  }
}

TEST(CycleEvaluation, LatencyCompensationAlignsAPathThroughABus) {
  auto s = tssn::new_session();
  add_impulse_source(s, 1, 1024, 10);
  s.busses.push_back(tssn::Bus{7, "Bus", mono()});
  auto a = audio_track(1, mono(), 1, 1, 1024);
  a.mixer.output = tssn::OutputTarget::to_bus(7);
  auto b = audio_track(2, mono(), 2, 1, 1024);
  b.mixer.pan = {-1.0f};
  auto aux = track_of(3, TrackKind::Aux, mono());
  aux.mixer.input = tssn::OutputTarget::to_bus(7);
  aux.mixer.pan = {-1.0f};
  aux.mixer.inserts[0] = hosted("clap:latency");
  s.tracks.push_back(aux);  // listed first: the processing order still renders it after the bus fills
  s.tracks.push_back(a);
  s.tracks.push_back(b);
  auto state = real_time_state();
  prepare(state, 3, 0, "clap:latency", std::make_unique<LatencyPlugin>(100), 1);
  const auto out = run_cycle(state, s, 0);
  EXPECT_EQ(first_nonzero(out[0]), 110u);
  // A mono track into a mono bus arrives at the pan law's centre level.
  EXPECT_FLOAT_EQ(out[0][110], 1.0f + kCentre);
  EXPECT_EQ(state.bus_latency, 100u);
}

TEST(CycleEvaluation, NanIsContainedAndForgivenOnceByATransportChange) {
  auto s = tssn::new_session();
  add_constant_source(s, 1, 1, 100000, 1.0f);
  for (std::uint64_t id : {1, 2}) {
    auto t = audio_track(id, mono(), id, 1, 100000);
    t.mixer.pan = {-1.0f};
    s.tracks.push_back(t);
  }
  s.tracks[0].mixer.inserts[2] = hosted("clap:nan");
  auto control = std::make_shared<NanControl>();
  control->emit = true;
  auto state = real_time_state();
  prepare(state, 1, 2, "clap:nan", std::make_unique<NanPlugin>(control), 1);
  auto out = run_cycle(state, s, 0);
  for (const float v : out[0]) ASSERT_EQ(v, 1.0f);  // only the clean track is heard
  EXPECT_EQ(state.meters[1].fault_count, 1u);
  EXPECT_EQ(state.meters[1].fault_slot, 2);
  control->emit = false;
  out = run_cycle(state, s, 512);
  EXPECT_EQ(control->process_calls, 1);  // bypassed from then on
  EXPECT_EQ(out[0][0], 2.0f);
  reset_graph_for_transport(state);
  out = run_cycle(state, s, 0);
  EXPECT_EQ(control->process_calls, 2);
  EXPECT_EQ(out[0][0], 2.0f);
  control->emit = true;
  run_cycle(state, s, 512);
  reset_graph_for_transport(state);
  run_cycle(state, s, 0);
  EXPECT_EQ(control->process_calls, 3);  // a second failure is not forgiven
  EXPECT_EQ(state.meters[1].fault_count, 2u);
}

TEST(CycleEvaluation, MasterInsertNanSilencesOneCycleOnly) {
  auto s = tssn::new_session();
  add_constant_source(s, 1, 1, 100000, 1.0f);
  auto t = audio_track(1, mono(), 1, 1, 100000);
  t.mixer.pan = {-1.0f};
  s.tracks.push_back(t);
  auto master = track_of(9, TrackKind::Master, stereo());
  master.mixer.inserts[0] = hosted("clap:nan");
  master.mixer.volume_db = -6.0f;
  s.tracks.push_back(master);
  auto control = std::make_shared<NanControl>();
  control->emit = true;
  auto state = real_time_state();
  prepare(state, 9, 0, "clap:nan", std::make_unique<NanPlugin>(control), 2);
  auto out = run_cycle(state, s, 0);
  for (const float v : out[0]) ASSERT_EQ(v, 0.0f);
  out = run_cycle(state, s, 512);
  EXPECT_NEAR(out[0][5], 0.50118723f, 1e-6f);  // the master fader, without the failed insert
  EXPECT_EQ(state.meters[9].fault_count, 1u);
}

TEST(CycleEvaluation, NonFiniteMainSamplesNeverReachTheOutput) {
  auto s = tssn::new_session();
  add_constant_source(s, 1, 1, 4096, std::numeric_limits<float>::infinity());
  s.tracks.push_back(audio_track(1, mono(), 1, 1, 4096));
  auto state = real_time_state();
  const auto out = run_cycle(state, s, 0, 512, 3);
  for (const auto& channel : out) {
    for (const float v : channel) ASSERT_EQ(v, 0.0f);
  }
}

TEST(CycleEvaluation, ResynchronisesOnlyOnStructuralChange) {
  auto s = tssn::new_session();
  add_constant_source(s, 1, 2, 4096, 0.5f);
  s.tracks.push_back(audio_track(1, stereo(), 1, 1, 4096));
  s.tracks[0].mixer.inserts[0] = tssn::Insert{"gain", {}, false, true, {}, {}, {}};
  auto state = real_time_state();
  run_cycle(state, s, 0);
  const auto* first = state.track_runtimes[1].insert_slots[0].instance.get();
  ASSERT_NE(first, nullptr);
  s.tracks[0].mixer.volume_db = -3.0f;
  s.tracks[0].mixer.pan = {0.2f, 0.4f};
  s.tracks[0].playlists[0].clips[0].gain_db = -2.0f;
  run_cycle(state, s, 512);
  EXPECT_EQ(state.track_runtimes[1].insert_slots[0].instance.get(), first);
  EXPECT_TRUE(state.hand_back.empty());
  s.tracks[0].mixer.inserts[0]->plugin = "trim";
  run_cycle(state, s, 1024);
  EXPECT_NE(state.track_runtimes[1].insert_slots[0].instance.get(), first);
  ASSERT_EQ(state.hand_back.size(), 1u);
  EXPECT_EQ(state.hand_back[0].get(), first);
}

TEST(CycleEvaluation, RemovedInstancesAreFreedOnlyWhereTheHandBackGoes) {
  auto s = tssn::new_session();
  add_constant_source(s, 1, 1, 4096, 0.5f);
  s.tracks.push_back(audio_track(1, mono(), 1, 1, 4096));
  s.tracks[0].mixer.inserts[0] = hosted("vst3:recorder");
  auto log = std::make_shared<CallLog>();
  auto state = real_time_state();
  prepare(state, 1, 0, "vst3:recorder", std::make_unique<RecorderPlugin>(log), 1);
  run_cycle(state, s, 0);
  s.tracks.erase(s.tracks.begin());
  run_cycle(state, s, 512);
  EXPECT_FALSE(log->destroyed);
  EXPECT_FALSE(state.meters.contains(1));
  HandBack taken = std::move(state.hand_back);
  state.hand_back.clear();
  std::thread::id freer;
  std::thread([&] {
    freer = std::this_thread::get_id();
    taken.clear();
  }).join();
  EXPECT_TRUE(log->destroyed);
  EXPECT_EQ(log->destroyed_on, freer);
}

TEST(CycleEvaluation, DroppedClipEffectsGoToTheHandBackInRealTime) {
  auto s = tssn::new_session();
  add_constant_source(s, 1, 2, 100000, 0.25f);
  s.tracks.push_back(audio_track(1, stereo(), 5, 1, 100000));
  s.edit.values["clip_fx.5.eq.input_gain"] = 3.0;
  s.edit.values["clip_fx.5.comp.threshold"] = -10.0;
  auto state = real_time_state();
  run_cycle(state, s, 0);
  ASSERT_TRUE(state.track_runtimes[1].clip_effects[5].eq);
  ASSERT_TRUE(state.track_runtimes[1].clip_effects[5].compressor);
  s.edit.values.erase("clip_fx.5.eq.input_gain");
  run_cycle(state, s, 512);
  EXPECT_FALSE(state.track_runtimes[1].clip_effects[5].eq);
  EXPECT_EQ(state.hand_back.size(), 1u);
  s.edit.values["clip_fx.5.gain"] = -6.0;
  s.edit.values.erase("clip_fx.5.comp.threshold");
  run_cycle(state, s, 1024);
  EXPECT_EQ(state.hand_back.size(), 2u);
}

TEST(CycleEvaluation, OnlyBlockLengthSamplesAreWrittenAndExtraOutputsAreSilent) {
  auto s = tssn::new_session();
  add_constant_source(s, 1, 1, 4096, 1.0f);
  auto t = audio_track(1, mono(), 1, 1, 4096);
  t.mixer.pan = {-1.0f};
  s.tracks.push_back(t);
  auto state = real_time_state();
  std::vector<std::vector<float>> out(3, std::vector<float>(1000, 9.0f));
  state.stopped = false;
  evaluate_mix_graph(state, s, 0, 1000, out);
  EXPECT_EQ(out[0][511], 1.0f);
  EXPECT_EQ(out[0][512], 9.0f);
  EXPECT_EQ(out[2][0], 0.0f);
  EXPECT_EQ(out[2][512], 9.0f);
}

TEST(CycleEvaluation, ALocateWhilePlayingSilencesInstrumentsOnce) {
  auto s = tssn::new_session();
  auto inst = track_of(1, TrackKind::Instrument, stereo());
  inst.instrument = hosted("clap:recorder");
  s.tracks.push_back(inst);
  auto log = std::make_shared<CallLog>();
  auto state = real_time_state();
  prepare(state, 1, kInstrumentSlot, "clap:recorder", std::make_unique<RecorderPlugin>(log), 2);
  run_cycle(state, s, 0);
  run_cycle(state, s, 512);
  const auto count = [&] { return std::count(log->calls.begin(), log->calls.end(), "all_notes_off"); };
  EXPECT_EQ(count(), 0);
  run_cycle(state, s, 48000);
  EXPECT_EQ(count(), 1);
  state.stopped = true;
  std::vector<std::vector<float>> out(2, std::vector<float>(512));
  evaluate_mix_graph(state, s, 0, 512, out);
  EXPECT_EQ(count(), 1);
  EXPECT_EQ(state.expected_position, 48512);
}

}  // namespace
}  // namespace tessaphon::mix

namespace tessaphon::mix {
namespace {

using namespace testing;

float loudest(const std::vector<std::vector<float>>& out) {
  float p = 0.0f;
  for (const auto& c : out) {
    for (const float v : c) p = std::max(p, std::fabs(v));
  }
  return p;
}

TEST(CycleEvaluation, ClickSoundsOnlyWhereItsConditionsHold) {
  struct Case {
    const char* name;
    bool click_enabled;
    bool switch_on;
    bool only_recording;
    bool recording;
    bool heard;
  };
  const Case cases[] = {
      {"playing", true, true, false, false, true},
      {"switch off", true, false, false, false, false},
      {"offline state", false, true, false, false, false},
      {"record only, playing", true, true, true, false, false},
      {"record only, recording", true, true, true, true, true},
  };
  for (const auto& c : cases) {
    auto s = tssn::new_session();
    s.edit.click = c.switch_on;
    if (c.only_recording) s.edit.flags.insert("click.only_during_record");
    auto state = real_time_state();
    state.click_enabled = c.click_enabled;
    state.recording = c.recording;
    const auto out = run_cycle(state, s, 0);
    EXPECT_EQ(loudest(out) > 0.0f, c.heard) << c.name;
  }
}

TEST(CycleEvaluation, ClipNotesPlaySampleAccuratelyAndStopReleasesThem) {
  auto s = tssn::new_session();  // 120 BPM at 48 kHz: one tick is 25 samples
  auto inst = track_of(1, tssn::TrackKind::Instrument, stereo());
  inst.instrument = hosted("clap:recorder");
  tssn::Clip clip;
  clip.id = 3;
  clip.start = 1000;
  clip.length = 100000;
  clip.content.kind = tssn::ClipContent::Kind::Midi;
  clip.content.sequence.notes.push_back({60, 100, 64, 0, 4, 10});  // samples 1100 .. 1350
  clip.content.sequence.notes.push_back({64, 0, 64, 0, 40, 960});  // velocity 0 plays at 1
  clip.content.sequence.ctrls.push_back({2, 0, {midi::CtrlKind::Kind::Cc, 7}, 90});
  inst.playlists[0].clips = std::vector<tssn::Clip>{clip};
  s.tracks.push_back(inst);
  auto log = std::make_shared<CallLog>();
  auto state = real_time_state();
  prepare(state, 1, kInstrumentSlot, "clap:recorder", std::make_unique<RecorderPlugin>(log), 2);
  run_cycle(state, s, 1024);
  run_cycle(state, s, 1536);
  run_cycle(state, s, 2048);
  // Notes first, then the clip's controllers; the first running cycle resets all controllers.
  const std::vector<std::string> expected_playing = {"midi 0 " + std::to_string(0x79B0), "on 76 60 100", "off 326 60",
                                                     "midi 26 " + std::to_string(0xB0 | 7 << 8 | 90 << 16),
                                                     "on 464 64 1"};
  std::vector<std::string> playing;
  for (const auto& call : log->calls) {
    if (!call.starts_with("prepare")) playing.push_back(call);
  }
  EXPECT_EQ(playing, expected_playing);
  log->calls.clear();
  reset_graph_for_transport(state);  // the transport stops
  EXPECT_EQ(log->calls, (std::vector<std::string>{"all_notes_off", "reset"}));
  // A listening instrument still runs while stopped; the first stopped cycle after clip playback
  // releases the sustain pedal once.
  s.tracks[0].mixer.record_arm = true;
  state.stopped = true;
  std::vector<std::vector<float>> out(2, std::vector<float>(512));
  log->calls.clear();
  evaluate_mix_graph(state, s, 2560, 512, out);
  evaluate_mix_graph(state, s, 2560, 512, out);
  EXPECT_EQ(std::count(log->calls.begin(), log->calls.end(), "midi 0 " + std::to_string(0x40B0)), 1);
}

TEST(CycleEvaluation, LiveInputPlaysAListeningInstrument) {
  auto s = tssn::new_session();
  auto inst = track_of(1, tssn::TrackKind::Instrument, stereo());
  inst.instrument = hosted("clap:recorder");
  inst.mixer.record_arm = true;
  s.tracks.push_back(inst);
  auto log = std::make_shared<CallLog>();
  auto state = real_time_state();
  prepare(state, 1, kInstrumentSlot, "clap:recorder", std::make_unique<RecorderPlugin>(log), 2);
  log->calls.clear();
  state.live_midi_events = {{7, 0x90, 62, 80, 0}, {9, 0xB0, 1, 33, 0}};
  state.stopped = true;
  std::vector<std::vector<float>> out(2, std::vector<float>(512));
  evaluate_mix_graph(state, s, 0, 512, out);
  EXPECT_NE(std::find(log->calls.begin(), log->calls.end(), "on 7 62 80"), log->calls.end());
  // Disarmed while the note sounds: it is released and the controllers reset next time.
  s.tracks[0].mixer.record_arm = false;
  state.live_midi_events.clear();
  log->calls.clear();
  evaluate_mix_graph(state, s, 0, 512, out);
  EXPECT_NE(std::find(log->calls.begin(), log->calls.end(), "off 0 62"), log->calls.end());
}

}  // namespace
}  // namespace tessaphon::mix

namespace tessaphon::mix {
namespace {

using namespace testing;

TEST(InstrumentInputs, LiveInputFollowsTheSelectedChannel) {
  auto s = tssn::new_session();
  auto inst = track_of(1, tssn::TrackKind::Instrument, stereo());
  inst.instrument = hosted("clap:recorder");
  inst.mixer.input_monitor = true;
  inst.mixer.input = tssn::OutputTarget::to_hardware("MIDI:2:*");
  s.tracks.push_back(inst);
  auto log = std::make_shared<CallLog>();
  auto state = real_time_state();
  prepare(state, 1, kInstrumentSlot, "clap:recorder", std::make_unique<RecorderPlugin>(log), 2);
  state.live_midi_events = {{3, 0x90, 60, 90, 0}, {4, 0x91, 62, 91, 0}, {5, 0xB1, 1, 20, 0}};
  run_cycle(state, s, 0);
  EXPECT_EQ(std::count(log->calls.begin(), log->calls.end(), "on 3 60 90"), 0);
  EXPECT_EQ(std::count(log->calls.begin(), log->calls.end(), "on 4 62 91"), 1);
  // Passed on on channel 1.
  EXPECT_EQ(std::count(log->calls.begin(), log->calls.end(), "midi 5 " + std::to_string(0xB0 | 1 << 8 | 20 << 16)), 1);
}

TEST(InstrumentInputs, TheSamplerGetsItsAudioOncePerChange) {
  auto s = tssn::new_session();
  add_constant_source(s, 7, 1, 100, 0.5f);
  add_constant_source(s, 8, 2, 300, 0.5f);
  auto inst = track_of(1, tssn::TrackKind::Instrument, stereo());
  inst.instrument = hosted("clap:sampler");
  inst.instrument->sample = 7;
  s.tracks.push_back(inst);
  auto log = std::make_shared<CallLog>();
  auto state = real_time_state();
  prepare(state, 1, kInstrumentSlot, "clap:sampler", std::make_unique<RecorderPlugin>(log), 2);
  auto samples = [&] {
    std::vector<std::string> out;
    for (const auto& c : log->calls) {
      if (c.starts_with("sample")) out.push_back(c);
    }
    return out;
  };
  run_cycle(state, s, 0);
  run_cycle(state, s, 512);
  adopt_prepared_instances(state, {});  // a resynchronisation with the same audio
  run_cycle(state, s, 1024);
  EXPECT_EQ(samples(), (std::vector<std::string>{"sample 100"}));
  s.tracks[0].instrument->sample = 8;
  run_cycle(state, s, 1536);
  s.tracks[0].instrument->sample.reset();
  run_cycle(state, s, 2048);
  run_cycle(state, s, 2560);
  EXPECT_EQ(samples(), (std::vector<std::string>{"sample 100", "sample 300", "sample none"}));
}

}  // namespace
}  // namespace tessaphon::mix

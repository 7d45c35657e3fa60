#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "clap_fixture.hpp"
#include "tessaphon/base/testing/counting_allocator.hpp"

namespace tessaphon::clap_host {
namespace {

using Audio = std::vector<std::vector<float>>;

Audio ramp(std::size_t channels, std::size_t frames) {
  Audio audio(channels, std::vector<float>(frames));
  for (std::size_t c = 0; c < channels; ++c)
    for (std::size_t i = 0; i < frames; ++i) audio[c][i] = static_cast<float>(c * 10000 + i) / 65536.0f;
  return audio;
}

class ClapProcessing : public ClapFixture {
 protected:
  std::vector<clap_test::RecordedEvent> events() const {
    return {probe.events, probe.events + probe.event_count};
  }
};

TEST_F(ClapProcessing, SplitsBlocksIntoPreparedPiecesWithSteadyTimes) {
  auto instance = make("gain");
  ASSERT_TRUE(instance);
  instance->prepare(512, 2, 48000.0f);
  Audio audio = ramp(2, 1500);
  const Audio input = audio;
  instance->process(audio, 1500);
  instance->process(audio, 100);
  ASSERT_EQ(probe.process_calls, 4u);
  const std::pair<std::uint32_t, std::int64_t> expected[] = {{512, 0}, {512, 512}, {476, 1024}, {100, 1500}};
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(probe.calls[i].frames, expected[i].first) << i;
    EXPECT_EQ(probe.calls[i].steady_time, expected[i].second) << i;
    EXPECT_FALSE(probe.calls[i].has_transport);
  }
  EXPECT_EQ(probe.start_processing, 1);
  EXPECT_EQ(audio[1][1499], input[1][1499]);  // gain 1 passes the input through
  EXPECT_EQ(instance->steady_time(), 1600);
}

TEST_F(ClapProcessing, MapsMonoAndStereoBetweenHostAndPlugin) {
  auto instance = make("gain");
  ASSERT_TRUE(instance);
  probe.right_gain = 3.0f;
  Audio mono = ramp(1, 64);
  const Audio mono_input = mono;
  instance->process(mono, 64);
  for (std::size_t i = 0; i < 64; ++i) EXPECT_EQ(mono[0][i], (mono_input[0][i] + 3.0f * mono_input[0][i]) * 0.5f) << i;

  probe.in_channels[0] = 1;
  probe.out_channels[0] = 1;
  instance->prepare(256, 2, 48000.0f);
  Audio stereo = ramp(2, 64);
  const Audio stereo_input = stereo;
  instance->process(stereo, 64);
  EXPECT_EQ(stereo[0], stereo_input[0]);
  EXPECT_EQ(stereo[1], stereo_input[0]);
}

TEST_F(ClapProcessing, WorksOnlyOnTheChannelsAndFramesThatExist) {
  auto instance = make("gain");
  ASSERT_TRUE(instance);
  ASSERT_TRUE(instance->set_param("0", 2.0f));
  Audio audio = {std::vector<float>(100, 1.0f), std::vector<float>(80, 1.0f), std::vector<float>(100, 1.0f)};
  instance->process(audio, 128);
  EXPECT_EQ(probe.calls[0].frames, 80u);
  EXPECT_EQ(audio[0][79], 2.0f);
  EXPECT_EQ(audio[0][80], 1.0f);
  EXPECT_EQ(audio[2][0], 1.0f);
}

TEST_F(ClapProcessing, GivesEventsTheirTimeWithinEachPiece) {
  auto instance = make("gain");
  ASSERT_TRUE(instance);
  probe.note_dialects = abi::kNoteDialectClap;
  instance->prepare(512, 2, 48000.0f);
  instance->note_on(600, 62, 127);
  instance->note_on(10, 60, 64);
  Audio audio = ramp(2, 1024);
  instance->process(audio, 1024);
  instance->note_on(5000, 64, 127);
  instance->process(audio, 512);
  EXPECT_TRUE(instance->queue().empty());
  const auto got = events();
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[0].call, 0u);
  EXPECT_EQ(got[0].time, 10u);
  EXPECT_EQ(got[0].key, 60);
  EXPECT_DOUBLE_EQ(got[0].value, 64 / 127.0);
  EXPECT_EQ(got[1].call, 1u);
  EXPECT_EQ(got[1].time, 88u);
  EXPECT_EQ(got[2].call, 2u);
  EXPECT_EQ(got[2].time, 511u);
  EXPECT_EQ(got[2].value, 1.0);
}

TEST_F(ClapProcessing, PassesTheTransportInFixedPoint) {
  auto instance = make("gain");
  ASSERT_TRUE(instance);
  dsp::TransportInfo transport;
  transport.tempo = 97.5;
  transport.position_beats = 1.5;
  transport.position_seconds = -0.25;
  transport.bar_start_beats = 1.0;
  transport.bar_number = std::int64_t{1} << 40;
  transport.time_signature_numerator = 70000;
  transport.time_signature_denominator = 8;
  transport.playing = true;
  instance->set_transport(transport);
  Audio audio = ramp(2, 32);
  instance->process(audio, 32);
  EXPECT_TRUE(probe.calls[0].has_transport);
  EXPECT_EQ(probe.transport_flags, 15u | abi::kTransportIsPlaying);
  EXPECT_EQ(probe.song_pos_beats, 3221225472);
  EXPECT_EQ(probe.song_pos_seconds, -536870912);
  EXPECT_EQ(probe.bar_start, 2147483648);
  EXPECT_EQ(probe.bar_number, 0);
  EXPECT_EQ(probe.tsig_num, 4);
  EXPECT_EQ(probe.tsig_denom, 8);
  EXPECT_EQ(probe.tempo, 97.5);
  EXPECT_EQ(to_fixed_point(NAN), 0);
  EXPECT_EQ(to_fixed_point(1e300), std::numeric_limits<std::int64_t>::max());
  EXPECT_EQ(to_fixed_point(-1e300), std::numeric_limits<std::int64_t>::min());
  EXPECT_EQ(to_fixed_point(-0.5 / 2147483648.0), -1);  // halves round away from zero
}

TEST_F(ClapProcessing, APluginErrorLetsTheInputThrough) {
  auto instance = make("gain");
  ASSERT_TRUE(instance);
  instance->prepare(16, 2, 48000.0f);
  ASSERT_TRUE(instance->set_param("0", 2.0f));
  probe.process_status = abi::kProcessError;
  Audio audio = ramp(2, 32);
  const Audio input = audio;
  instance->process(audio, 32);
  EXPECT_EQ(probe.process_calls, 2u);
  EXPECT_EQ(audio, input);
  probe.process_status = abi::kProcessContinue;
  instance->process(audio, 16);
  EXPECT_EQ(audio[0][1], input[0][1] * 2.0f);
}

TEST_F(ClapProcessing, KeepsFiniteReportedValuesForTheMainThread) {
  auto instance = make("gain");
  ASSERT_TRUE(instance);
  probe.push_values = 3;
  probe.push_nan_and_note = true;
  Audio audio = ramp(2, 16);
  instance->process(audio, 16);
  EXPECT_EQ(instance->handle().host->reported,
            (std::vector<ReportedChange>{{0, 0.25}, {0, 0.5}, {0, 0.75}}));
  probe.push_values = 300;
  instance->process(audio, 16);
  EXPECT_EQ(instance->handle().host->reported.size(), 256u);
  EXPECT_EQ(instance->handle().host->reported.capacity(), 256u);
}

TEST_F(ClapProcessing, QueuesEventsInOffsetOrderWithRoomKeptForNoteOffs) {
  auto instance = make("gain");
  ASSERT_TRUE(instance);
  probe.note_dialects = abi::kNoteDialectClap;
  instance->prepare(512, 2, 48000.0f);
  instance->note_on(5, 1, 100);
  instance->note_on(3, 2, 100);
  instance->note_on(5, 3, 100);
  std::vector<std::uint8_t> keys;
  for (const QueuedEvent& e : instance->queue()) keys.push_back(e.b1);
  EXPECT_EQ(keys, (std::vector<std::uint8_t>{2, 1, 3}));
  while (instance->queue().size() < 896) instance->note_on(7, 4, 100);
  instance->note_on(0, 61, 100);
  EXPECT_EQ(instance->queue().size(), 896u);
  EXPECT_TRUE(instance->set_param("7", 500.0f));
  EXPECT_EQ(instance->queue().size(), 896u);
  EXPECT_EQ(instance->param("7"), 500.0f);
  instance->midi_message(0, dsp::pack_midi_message(0xB0, 1, 2));
  EXPECT_EQ(instance->queue().size(), 896u);
  instance->note_off(0, 61);  // the dropped note-on still left its key held, and its note-off has room
  EXPECT_EQ(instance->queue().size(), 897u);
  EXPECT_EQ(instance->queue().front().kind, QueuedEvent::NoteOff);
  while (instance->queue().size() < 1024) instance->note_off(9, 5);
  instance->note_off(0, 6);
  EXPECT_EQ(instance->queue().size(), 1024u);
}

TEST_F(ClapProcessing, SendsNotesAsMidiWhenThePluginOnlyTakesMidi) {
  auto instance = make("gain");
  ASSERT_TRUE(instance);
  probe.note_dialects = abi::kNoteDialectMidi;
  instance->prepare(512, 2, 48000.0f);
  instance->note_on(0, 60, 100);
  instance->note_off(10, 60);
  instance->midi_message(4, dsp::pack_midi_message(0xB0, 7, 99));
  Audio audio = ramp(2, 64);
  instance->process(audio, 64);
  const auto got = events();
  ASSERT_EQ(got.size(), 3u);
  const std::uint8_t expected[3][3] = {{0x90, 0x3C, 0x64}, {0xB0, 7, 99}, {0x80, 0x3C, 0x00}};
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(got[i].type, abi::kEventMidi);
    EXPECT_EQ(std::vector<std::uint8_t>(got[i].midi, got[i].midi + 3),
              std::vector<std::uint8_t>(expected[i], expected[i] + 3)) << i;
  }
  probe.note_dialects = 0;
  instance->prepare(512, 2, 48000.0f);
  instance->note_on(0, 60, 100);
  instance->midi_message(0, dsp::pack_midi_message(0xB0, 7, 99));
  instance->all_notes_off();
  instance->reset();
  EXPECT_TRUE(instance->queue().empty());
}

TEST_F(ClapProcessing, AllNotesOffAndResetReleaseEveryHeldKey) {
  auto instance = make("gain");
  ASSERT_TRUE(instance);
  probe.note_dialects = abi::kNoteDialectClap | abi::kNoteDialectMidi;
  instance->prepare(512, 2, 48000.0f);
  instance->note_on(0, 64, 100);
  instance->note_on(0, 60, 100);
  instance->all_notes_off();
  ASSERT_EQ(instance->queue().size(), 4u);
  EXPECT_EQ(instance->queue()[2].kind, QueuedEvent::NoteOff);
  EXPECT_EQ(instance->queue()[2].b1, 60);
  EXPECT_EQ(instance->queue()[3].b1, 64);
  Audio audio = ramp(2, 8);
  instance->process(audio, 8);

  instance->note_on(5, 60, 100);
  instance->note_on(6, 62, 100);
  instance->note_off(7, 62);
  instance->note_off(8, 62);
  instance->note_on(9, 70, 100);
  ASSERT_TRUE(instance->set_param("0", 0.5f));
  instance->midi_message(3, dsp::pack_midi_message(0xB0, 1, 1));
  const int resets = probe.reset;
  instance->reset();
  EXPECT_EQ(probe.reset, resets + 1);
  std::vector<std::pair<QueuedEvent::Kind, std::uint8_t>> kept;
  for (const QueuedEvent& e : instance->queue()) {
    EXPECT_EQ(e.offset, 0u);
    kept.emplace_back(e.kind, e.kind == QueuedEvent::Param ? 0 : e.b1);
  }
  EXPECT_EQ(kept, (std::vector<std::pair<QueuedEvent::Kind, std::uint8_t>>{
                      {QueuedEvent::Param, 0}, {QueuedEvent::NoteOff, 62}, {QueuedEvent::NoteOff, 60},
                      {QueuedEvent::NoteOff, 70}}));
  instance->all_notes_off();
  EXPECT_EQ(instance->queue().size(), 4u);
}

TEST_F(ClapProcessing, SetParamShapesTheValueAndQueuesOneEventPerParameter) {
  auto instance = make("gain");
  ASSERT_TRUE(instance);
  EXPECT_EQ(instance->param("0"), 1.0f);
  EXPECT_TRUE(instance->set_param("2", 0.4f));
  EXPECT_EQ(instance->param("2"), 0.0f);
  EXPECT_TRUE(instance->set_param("2", 0.5f));
  EXPECT_EQ(instance->param("2"), 1.0f);
  EXPECT_TRUE(instance->set_param("0", NAN));
  EXPECT_EQ(instance->param("0"), 1.0f);
  EXPECT_TRUE(instance->set_param("0", 9.0f));
  EXPECT_FALSE(instance->set_param("4", 1.0f));  // hidden
  EXPECT_FALSE(instance->set_param("nope", 1.0f));
  EXPECT_EQ(instance->param("nope"), std::nullopt);
  ASSERT_EQ(instance->queue().size(), 2u);
  Audio audio = ramp(2, 8);
  instance->process(audio, 8);
  const auto got = events();
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].param, 2u);
  EXPECT_EQ(got[0].value, 1.0);
  EXPECT_EQ(got[1].param, 0u);
  EXPECT_EQ(got[1].value, 2.0);
  EXPECT_EQ(audio[0][3], ramp(2, 8)[0][3] * 2.0f);
}

TEST_F(ClapProcessing, LoadStateRefreshesValuesAndDropsQueuedParameters) {
  auto instance = make("gain");
  ASSERT_TRUE(instance);
  probe.note_dialects = abi::kNoteDialectClap;
  instance->prepare(512, 2, 48000.0f);
  const double gain = 0.5;
  std::vector<std::uint8_t> bytes(sizeof gain);
  std::memcpy(bytes.data(), &gain, sizeof gain);
  instance->note_on(0, 60, 100);
  ASSERT_TRUE(instance->set_param("7", 300.0f));
  EXPECT_TRUE(instance->load_state(bytes));
  EXPECT_EQ(instance->param("0"), 0.5f);
  ASSERT_EQ(instance->queue().size(), 1u);
  EXPECT_EQ(instance->queue()[0].kind, QueuedEvent::NoteOn);
  EXPECT_EQ(instance->save_state(), bytes);
  probe.load_ok = false;
  EXPECT_FALSE(instance->load_state(bytes));
  EXPECT_FALSE(instance->load_state({}));
  auto saver = instance->state_handle();
  ASSERT_NE(saver, nullptr);
  probe.save_bytes = 0;
  EXPECT_EQ(saver->save_state(), std::vector<std::uint8_t>{});
  instance.reset();
  EXPECT_EQ(saver->save_state(), std::nullopt);  // the plug-in is gone

  auto bare = make("bare");
  ASSERT_TRUE(bare);
  EXPECT_EQ(bare->save_state(), std::nullopt);
  EXPECT_FALSE(bare->load_state(bytes));
  EXPECT_EQ(bare->state_handle(), nullptr);
  EXPECT_EQ(bare->editor_handle(), nullptr);
  EXPECT_EQ(bare->open_editor(), std::unexpected(std::string("this plugin has no editor")));
}

TEST_F(ClapProcessing, StateWritesStopAt64MiB) {
  auto instance = make("gain");
  ASSERT_TRUE(instance);
  probe.save_bytes = 64u << 20;
  const auto full = instance->save_state();
  ASSERT_TRUE(full);
  EXPECT_EQ(full->size(), 64u << 20);
  probe.save_bytes = (64u << 20) + 1;
  EXPECT_EQ(instance->save_state(), std::nullopt);
  EXPECT_EQ(probe.last_write_result, -1);
}

TEST_F(ClapProcessing, AllocatesNothingOnTheAudioPath) {
  auto instance = make("gain");
  ASSERT_TRUE(instance);
  probe.note_dialects = abi::kNoteDialectClap | abi::kNoteDialectMidi;
  probe.push_values = 4;
  dsp::TransportInfo transport;
  transport.playing = true;
  for (const std::size_t block : {64u, 512u, 1024u}) {
    instance->prepare(block, 2, 48000.0f);
    instance->set_transport(transport);
    Audio audio = ramp(2, 1500);
    base::testing::AllocationCounter counter;
    for (int round = 0; round < 3; ++round) {
      for (std::uint8_t key = 40; key < 48; ++key) instance->note_on(key * 3u, key, 100);
      instance->midi_message(7, dsp::pack_midi_message(0xB0, 1, 2));
      instance->set_param("0", 0.5f);
      instance->set_param("7", 800.0f);
      (void)instance->param("0");
      instance->process(audio, 1500);
      for (std::uint8_t key = 40; key < 44; ++key) instance->note_off(5, key);
      instance->all_notes_off();
      instance->reset();
      instance->process(audio, 1500);
    }
    EXPECT_EQ(counter.count(), 0u) << block;
  }
}

}  // namespace
}  // namespace tessaphon::clap_host

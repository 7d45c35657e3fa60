#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "tessaphon/base/testing/counting_allocator.hpp"
#include "tessaphon/log/capture.hpp"
#include "test_plugin_access.hpp"

namespace tessaphon::vst3_host {
namespace {

std::vector<std::vector<float>> buffers(std::size_t channels, std::size_t frames, float value = 0.0f) {
  return std::vector<std::vector<float>>(channels, std::vector<float>(frames, value));
}

TEST(Vst3Processing, ALongBlockRunsInSubBlocksWithEventsAtTheirOffsets) {
  TestPlugins plugins;
  auto synth = plugins.make(kSynthPluginId);
  synth->note_on(1500, 60, 127);
  synth->note_on(2999, 62, 127);
  auto audio = buffers(2, 3000);
  synth->process(audio, 3000);
  auto& probe = plugins.probe();
  ASSERT_EQ(probe.process_calls, 3);
  EXPECT_EQ(probe.process_lengths[0], 1024);
  EXPECT_EQ(probe.process_lengths[1], 1024);
  EXPECT_EQ(probe.process_lengths[2], 952);
  ASSERT_EQ(probe.event_count, 2);
  EXPECT_EQ(probe.events[0].offset, 476);
  EXPECT_EQ(probe.events[0].pitch, 60);
  EXPECT_FLOAT_EQ(probe.events[0].value, 1.0f);
  EXPECT_EQ(probe.events[1].offset, 951);

  synth->note_off(5000, 60);  // past the block: delivered on its last frame
  auto short_block = buffers(2, 512);
  synth->process(short_block, 512);
  ASSERT_EQ(probe.event_count, 3);
  EXPECT_EQ(probe.events[2].type, 1);
  EXPECT_EQ(probe.events[2].offset, 511);
  EXPECT_EQ(probe.context_project_samples, 3000);  // without a transport: the running frame count
}

TEST(Vst3Processing, NotesNeedAnEventInputAndAValidNumber) {
  TestPlugins plugins;
  auto synth = plugins.make(kSynthPluginId);
  auto gain = plugins.make(kGainPluginId);
  synth->note_on(0, 128, 100);
  gain->note_on(0, 60, 100);
  EXPECT_EQ(synth->queued_event_count(), 0u);
  EXPECT_EQ(gain->queued_event_count(), 0u);
}

TEST(Vst3Processing, ResetLeavesOneNoteOffPerHeldNote) {
  TestPlugins plugins;
  auto synth = plugins.make(kSynthPluginId);
  synth->note_on(10, 60, 100);
  synth->note_on(20, 60, 90);
  synth->reset();
  ASSERT_EQ(synth->queued_event_count(), 1u);
  const QueuedEvent& off = synth->queued_events()[0];
  EXPECT_EQ(off.kind, QueuedEvent::NoteOff);
  EXPECT_EQ(off.note, 60);
  EXPECT_EQ(off.offset, 0u);
}

TEST(Vst3Processing, MonoAndStereoChannelsMapOntoTheBuses) {
  TestPlugins plugins;
  auto& probe = plugins.probe();
  // The synth writes 0.25 on its left and 0.5 on its right output.
  auto synth = plugins.make(kSynthPluginId);
  auto stereo = buffers(2, 64);
  synth->process(stereo, 64);
  EXPECT_FLOAT_EQ(stereo[0][10], 0.25f);
  EXPECT_FLOAT_EQ(stereo[1][10], 0.5f);

  // A plug-in that refuses mono stays stereo: one system channel feeds both inputs and hears the
  // average of both outputs.
  probe.refuse_arrangements = 1;
  synth->prepare(256, 1, 44100.0f);
  EXPECT_EQ(probe.last_arrangement, plugin_abi::vst3::kStereo);
  auto mono = buffers(1, 64);
  synth->process(mono, 64);
  EXPECT_FLOAT_EQ(mono[0][5], 0.375f);

  auto gain = plugins.make(kGainPluginId);
  gain->prepare(256, 1, 44100.0f);
  ASSERT_TRUE(gain->set_param("7", 1.5f));
  auto input = buffers(1, 64, 0.5f);
  gain->process(input, 64);
  EXPECT_FLOAT_EQ(input[0][0], 0.75f);

  probe.refuse_arrangements = 2;  // nothing accepted: the plug-in keeps its own arrangement
  const int before = probe.arrangement_requests;
  gain->prepare(256, 1, 44100.0f);
  EXPECT_EQ(probe.arrangement_requests - before, 2);
  auto kept = buffers(1, 64, 0.5f);
  gain->process(kept, 64);
  EXPECT_FLOAT_EQ(kept[0][0], 0.75f);
}

TEST(Vst3Processing, EachParameterReachesThePlugInAsOnePoint) {
  TestPlugins plugins;
  auto& probe = plugins.probe();
  auto gain = plugins.make(kGainPluginId);
  ASSERT_TRUE(gain->set_param("7", 0.5f));
  ASSERT_TRUE(gain->set_param("7", 1.0f));
  auto audio = buffers(2, 64);
  gain->process(audio, 64);
  ASSERT_EQ(probe.point_count, 1);
  EXPECT_EQ(probe.points[0].id, 7u);
  EXPECT_DOUBLE_EQ(probe.points[0].value, 0.5);

  // Two controller moves inside one sub-block: one point, the later one, at its offset.
  auto synth = plugins.make(kSynthPluginId);
  probe.point_count = 0;
  synth->midi_message(3, dsp::pack_midi_message(0xB0, 7, 127));
  synth->midi_message(9, dsp::pack_midi_message(0xB0, 7, 0));
  synth->midi_message(9, dsp::pack_midi_message(0xB0, 8, 64));  // unmapped controller
  synth->process(audio, 64);
  int volume_points = 0;
  for (int i = 0; i < probe.point_count; ++i) {
    if (probe.points[i].id != 1 || probe.points[i].offset == 0) continue;
    ++volume_points;
    EXPECT_EQ(probe.points[i].offset, 9);
    EXPECT_DOUBLE_EQ(probe.points[i].value, 0.0);
  }
  EXPECT_EQ(volume_points, 1);
}

TEST(Vst3Processing, AFailedPrepareLeavesAudioUntouchedAndKeepsTheQueue) {
  TestPlugins plugins;
  auto* capture = log::capture_logger();
  ASSERT_NE(capture, nullptr);
  capture->clear();
  plugins.probe().extra_input_buses = 64;
  auto gain = plugins.make(kGainPluginId);
  bool logged = false;
  for (const auto& record : capture->records()) {
    logged |= record.target == "tessaphon_vst3_host::plugin" &&
              record.message == std::string(kGainPluginId) + ": VST3 processing: 65 audio input buses (at most 64 supported)";
  }
  EXPECT_TRUE(logged);
  auto audio = buffers(2, 128, 0.3f);
  gain->set_param("7", 2.0f);
  gain->process(audio, 128);
  EXPECT_EQ(plugins.probe().process_calls, 0);
  EXPECT_FLOAT_EQ(audio[0][100], 0.3f);
  EXPECT_EQ(gain->latency(), 0u);
}

TEST(Vst3Processing, ALatencyChangeIsReadAtTheNextBlock) {
  TestPlugins plugins;
  auto& probe = plugins.probe();
  probe.latency = 32;
  auto gain = plugins.make(kGainPluginId);
  EXPECT_EQ(gain->latency(), 32u);
  probe.latency = 64;
  auto audio = buffers(2, 64);
  gain->process(audio, 64);  // the plug-in reports the change while processing
  EXPECT_EQ(gain->latency(), 32u);
  gain->process(audio, 64);
  EXPECT_EQ(gain->latency(), 64u);
}

TEST(Vst3Processing, TheRealTimePathDoesNotAllocate) {
  TestPlugins plugins;
  auto synth = plugins.make(kSynthPluginId);
  synth->prepare(512, 2, 48000.0f);
  auto audio = buffers(2, 512);
  const dsp::TransportInfo transport{.tempo = 90.0, .position_samples = 4800, .playing = true};
  synth->process(audio, 512);  // the first block starts processing
  base::testing::AllocationCounter counter;
  synth->set_transport(transport);
  synth->set_param("1", 40.0f);
  synth->note_on(10, 60, 100);
  synth->midi_message(20, dsp::pack_midi_message(0xE0, 0, 64));
  synth->midi_message(30, dsp::pack_midi_message(0xA0, 60, 64));
  synth->process(audio, 512);
  synth->all_notes_off();
  synth->reset();
  synth->process(audio, 512);
  EXPECT_EQ(counter.count(), 0u);
  EXPECT_DOUBLE_EQ(plugins.probe().context_tempo, 90.0);
  EXPECT_EQ(plugins.probe().context_project_samples, 4800);
}

TEST(Vst3Parameters, ArePresentedAsTheSystemsParameters) {
  TestPlugins plugins;
  auto synth = plugins.make(kSynthPluginId);
  const dsp::PluginDescriptor& d = synth->descriptor();
  EXPECT_EQ(d.id, kSynthPluginId);
  EXPECT_EQ(d.name, "test synth");
  EXPECT_EQ(d.short_name, "test syn");
  EXPECT_TRUE(d.is_instrument);
  ASSERT_EQ(d.params.size(), 4u);  // hidden and bypass parameters are left out
  EXPECT_EQ(d.params[0].id, "1");
  EXPECT_EQ(d.params[0].unit, dsp::ParamUnit::Percent);
  EXPECT_FLOAT_EQ(d.params[0].max, 100.0f);
  EXPECT_FLOAT_EQ(d.params[0].default_value, 80.0f);
  EXPECT_EQ(d.params[2].unit, dsp::ParamUnit::Choice);
  EXPECT_FLOAT_EQ(d.params[2].max, 3.0f);
  ASSERT_EQ(d.params[2].choices.size(), 4u);
  EXPECT_EQ(d.params[2].choices[1], "Square");
  EXPECT_EQ(d.params[3].id, "42");
  EXPECT_EQ(d.params[3].label, "Param 42");
  EXPECT_EQ(d.params[3].unit, dsp::ParamUnit::Plain);  // "Hz/s" is no unit of ours
  EXPECT_FLOAT_EQ(d.params[3].min, 0.0f);
  EXPECT_FLOAT_EQ(d.params[3].max, 1.0f);

  EXPECT_FALSE(synth->set_param("77", 1.0f));
  EXPECT_EQ(synth->param("77"), std::nullopt);
  ASSERT_TRUE(synth->set_param("1", std::nanf("")));
  EXPECT_EQ(synth->param("1"), 80.0f);
  ASSERT_TRUE(synth->set_param("3", 2.0f));
  const auto& changes = synth->untimed_changes();
  const auto wave = std::find_if(changes.begin(), changes.end(), [](const auto& c) { return c.id == 3; });
  ASSERT_NE(wave, changes.end());
  EXPECT_NEAR(wave->value, 2.0 / 3.0, 1e-9);
  ASSERT_TRUE(synth->set_param("3", 1.6f));
  EXPECT_EQ(synth->param("3"), 2.0f);
}

TEST(Vst3Parameters, UnitsComeFromTheUnitsText) {
  const struct {
    const char* text;
    dsp::ParamUnit unit;
  } cases[] = {{" Hz ", dsp::ParamUnit::Hertz}, {"Hz/s", dsp::ParamUnit::Plain}, {"dB", dsp::ParamUnit::Decibels},
               {"%", dsp::ParamUnit::Percent}, {"secs", dsp::ParamUnit::Seconds}, {"ms", dsp::ParamUnit::Milliseconds},
               {"semi", dsp::ParamUnit::Semitones}, {"Cents", dsp::ParamUnit::Cents}, {"", dsp::ParamUnit::Plain}};
  for (const auto& c : cases) EXPECT_EQ(unit_from_text(c.text), c.unit) << c.text;
  EXPECT_EQ(short_name_of("Twelve chars"), "Twelve c");
  EXPECT_EQ(short_name_of("Five5"), "Five5");
  EXPECT_EQ(short_name_of("\xce\xb1\xce\xb2\xce\xb3\xce\xb4\xce\xb5\xce\xb6\xce\xb7\xce\xb8\xce\xb9"),
            "\xce\xb1\xce\xb2\xce\xb3\xce\xb4\xce\xb5\xce\xb6\xce\xb7\xce\xb8");
}

std::vector<std::uint8_t> blob(std::uint32_t c, std::vector<std::uint8_t> component, std::uint32_t k,
                               std::vector<std::uint8_t> controller) {
  std::vector<std::uint8_t> bytes = {'T', 'S', 'V', '3'};
  for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<std::uint8_t>(c >> (8 * i)));
  bytes.insert(bytes.end(), component.begin(), component.end());
  for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<std::uint8_t>(k >> (8 * i)));
  bytes.insert(bytes.end(), controller.begin(), controller.end());
  return bytes;
}

TEST(Vst3State, RoundTripsThroughTheBlob) {
  TestPlugins plugins;
  auto gain = plugins.make(kGainPluginId);
  ASSERT_TRUE(gain->set_param("7", 1.5f));
  const auto saved = gain->save_state();  // hands the new value to the controller first
  ASSERT_TRUE(saved);
  // A plug-in that is its own controller writes the same state for both halves.
  double normalized = 0.75;
  std::vector<std::uint8_t> component(8);
  std::memcpy(component.data(), &normalized, 8);
  EXPECT_EQ(*saved, blob(8, component, 8, component));

  auto other = plugins.make(kGainPluginId);
  EXPECT_EQ(other->param("7"), 1.0f);
  ASSERT_TRUE(other->load_state(*saved));
  EXPECT_EQ(other->param("7"), 1.5f);

  auto split = plugins.make(kSplitPluginId);
  const std::vector<std::uint8_t> zero(8, 0);
  EXPECT_EQ(*split->save_state(), blob(8, zero, 4, {'C', 'T', 'R', 'L'}));
  ASSERT_TRUE(split->load_state(*split->save_state()));
  EXPECT_EQ(plugins.probe().controller_set_state_bytes, 4);
  plugins.probe().controller_state_fails = true;
  EXPECT_EQ(*split->save_state(), blob(8, zero, 0, {}));
  plugins.probe().component_state_fails = true;
  EXPECT_EQ(split->save_state(), std::nullopt);
  EXPECT_EQ(split->state_handle()->save_state(), std::nullopt);
}

TEST(Vst3State, RefusesMalformedBlobsAndKeepsItsValues) {
  TestPlugins plugins;
  auto gain = plugins.make(kGainPluginId);
  ASSERT_TRUE(gain->set_param("7", 0.5f));
  const auto queued = gain->untimed_changes().size();
  const std::vector<std::uint8_t> refused[] = {
      {},
      {'T', 'S', 'V', '3', 3, 0, 0},
      blob(3, {1, 2, 3}, 0, {9}),  // a trailing byte
      blob(70'000'000, {}, 0, {}),
      blob(0, {}, 70'000'000, {}),
  };
  for (const auto& bytes : refused) {
    EXPECT_FALSE(gain->load_state(bytes)) << bytes.size();
    EXPECT_EQ(gain->param("7"), 0.5f);
    EXPECT_EQ(gain->untimed_changes().size(), queued);
  }
  EXPECT_TRUE(gain->load_state(blob(3, {1, 2, 3}, 0, {})));
  EXPECT_EQ(plugins.probe().component_set_state_bytes, 3);
  EXPECT_TRUE(gain->load_state(std::vector<std::uint8_t>{'x', 'y', 'z', 'w', 'v'}));  // no tag: all of it
  EXPECT_EQ(plugins.probe().component_set_state_bytes, 5);
  plugins.probe().component_refuses_state = true;
  EXPECT_FALSE(gain->load_state(blob(3, {1, 2, 3}, 0, {})));
}

TEST(Vst3Instance, ASeparateControllerIsConnectedAndTornDown) {
  TestPlugins plugins;
  auto& probe = plugins.probe();
  {
    auto split = plugins.make(kSplitPluginId);
    EXPECT_EQ(probe.connects, 2);
    EXPECT_GE(probe.component_states_to_controller, 1);
    ASSERT_EQ(split->descriptor().params.size(), 1u);
    EXPECT_EQ(split->descriptor().params[0].label, "Mix");
    EXPECT_FALSE(split->descriptor().is_instrument);
  }
  EXPECT_EQ(probe.disconnects, 2);
  EXPECT_EQ(probe.terminations, 2);  // the controller, then the component
  EXPECT_EQ(probe.set_active_off, probe.set_active_on);

  probe.controller_initialize_fails = true;
  auto module = vst3_load_module(testing::test_bundle("TessaphonTestPlugins"));
  ASSERT_TRUE(module);
  auto instance = create_component(*module, *parse_plugin_id(kSplitPluginId));
  ASSERT_TRUE(instance);
  EXPECT_EQ((*instance)->controller(), nullptr);
  auto setup = (*instance)->setup(256, false, 48000.0);
  EXPECT_TRUE(setup);
}

TEST(Vst3Instance, PreparingAgainStopsBeforeReconfiguringAndOnlyBusZeroIsActive) {
  TestPlugins plugins;
  auto& probe = plugins.probe();
  probe.extra_input_buses = 2;
  auto gain = plugins.make(kGainPluginId);
  auto audio = buffers(2, 32);
  gain->process(audio, 32);
  EXPECT_EQ(probe.set_processing_on, 1);
  gain->prepare(512, 2, 48000.0f);
  EXPECT_EQ(probe.set_processing_off, 1);
  EXPECT_EQ(probe.set_active_off, 1);
  EXPECT_EQ(probe.set_active_on, 2);
  // Audio input bus 0 and output bus 0 only.
  EXPECT_EQ(probe.activated_buses, (std::uint64_t{1} << 0) | (std::uint64_t{1} << 16));
  gain->set_offline(true);
  gain->prepare(512, 2, 48000.0f);
  EXPECT_EQ(probe.process_mode, plugin_abi::vst3::kOffline);
}

TEST(Vst3PluginIds, ParseInEitherCaseAndNothingElse) {
  const auto upper = parse_plugin_id("vst3:0123456789ABCDEF0123456789ABCDEF");
  const auto lower = parse_plugin_id("vst3:0123456789abcdef0123456789abcdef");
  ASSERT_TRUE(upper);
  EXPECT_EQ(upper, lower);
  EXPECT_EQ(class_id_text(*upper), "0123456789ABCDEF0123456789ABCDEF");
  for (const char* bad : {"vst3:0123456789ABCDEF0123456789ABCDE", "vst3:0123456789ABCDEF0123456789ABCDEF0",
                          "VST3:0123456789ABCDEF0123456789ABCDEF", "vst3:0123456789ABCDEF0123456789ABCDEG",
                          "vst3:0123456789ABCDEF0123456789ABCD\xc3\xa9"}) {
    EXPECT_FALSE(parse_plugin_id(bad)) << bad;
    EXPECT_EQ(instantiate_vst3(bad), nullptr);
  }
}

}  // namespace
}  // namespace tessaphon::vst3_host

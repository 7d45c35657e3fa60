#include <gtest/gtest.h>

#include <cmath>
#include <thread>

#include "clap_fixture.hpp"
#include "tessaphon/log/capture.hpp"

namespace tessaphon::clap_host {
namespace {

class ClapPrepare : public ClapFixture {};

TEST_F(ClapPrepare, ANewInstanceIsPreparedFor1024StereoFramesAt48k) {
  auto instance = make("gain");
  ASSERT_TRUE(instance);
  EXPECT_EQ(instance->prepared_size(), 1024u);
  EXPECT_EQ(instance->channels(), 2u);
  EXPECT_EQ(probe.activate, 1);
  EXPECT_EQ(probe.activate_rate, 48000.0);
  EXPECT_EQ(probe.activate_max_frames, 1024u);
  EXPECT_EQ(instance->latency(), 64u);
  EXPECT_EQ(instance->tail(), 0u);
  EXPECT_EQ(instance->gain_reduction_db(), 0.0f);
  EXPECT_FALSE(instance->load_sample(std::make_shared<dsp::SampleSource>(std::vector<std::vector<float>>{{0.0f}}, 48000.0f)));
}

TEST_F(ClapPrepare, ClampsItsArgumentsAndReactivatesOnce) {
  auto instance = make("gain");
  ASSERT_TRUE(instance);
  struct Case {
    std::size_t frames, channels;
    float rate;
    std::size_t prepared, kept_channels;
    double used_rate;
  };
  const Case cases[] = {
      {0, 0, -1.0f, 1, 1, 48000.0},
      {100000, 99, NAN, 65536, 64, 48000.0},
      {512, 2, 44100.0f, 512, 2, 44100.0},
  };
  for (const Case& c : cases) {
    const int deactivations = probe.deactivate;
    instance->prepare(c.frames, c.channels, c.rate);
    EXPECT_EQ(instance->prepared_size(), c.prepared);
    EXPECT_EQ(instance->channels(), c.kept_channels);
    EXPECT_EQ(probe.activate_rate, c.used_rate);
    EXPECT_EQ(probe.activate_max_frames, c.prepared);
    EXPECT_EQ(probe.deactivate, deactivations + 1);
  }
}

TEST_F(ClapPrepare, SeventeenOutputPortsLeaveThePluginInactiveWithAWarning) {
  auto* capture = log::capture_logger();
  ASSERT_NE(capture, nullptr);
  auto instance = make("gain");
  ASSERT_TRUE(instance);
  capture->clear();
  probe.out_ports = 17;
  instance->prepare(256, 2, 48000.0f);
  EXPECT_EQ(instance->prepared_size(), 0u);
  EXPECT_FALSE(instance->handle().active);
  EXPECT_EQ(instance->latency(), 0u);
  const auto records = capture->records();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0], (log::CapturedRecord{log::Level::Warn, "tessaphon_clap_host::plugin",
                                             "clap:org.tessaphon.test.gain: CLAP processing: 17 audio output ports "
                                             "(at most 16 supported)"}));
  probe.out_ports = 1;
  probe.in_ports = 3;
  probe.in_channels[2] = 80;
  capture->clear();
  instance->prepare(256, 2, 48000.0f);
  ASSERT_EQ(capture->records().size(), 1u);
  EXPECT_EQ(capture->records()[0].message,
            "clap:org.tessaphon.test.gain: CLAP processing: audio input port 2 has 80 channels (at most 64 supported)");
}

TEST_F(ClapPrepare, ChoosesTheMainPortAndTheNoteMode) {
  auto instance = make("gain");
  ASSERT_TRUE(instance);
  probe.out_ports = 3;
  probe.out_channels[0] = 0;
  probe.out_channels[1] = 2;
  probe.out_channels[2] = 2;
  probe.main_out_mask = 0b100;
  probe.in_ports = 2;
  probe.in_channels[0] = 0;
  probe.main_in_mask = 0;
  instance->prepare(128, 2, 48000.0f);
  EXPECT_EQ(instance->main_output(), 2u);
  EXPECT_EQ(instance->main_input(), 1u);
  EXPECT_EQ(instance->note_mode(), 0);
  EXPECT_FALSE(instance->midi_input());
  struct Case {
    std::uint32_t dialects;
    std::uint8_t mode;
    bool midi;
  };
  const Case cases[] = {
      {abi::kNoteDialectMidi, 2, true},
      {abi::kNoteDialectClap | abi::kNoteDialectMidi, 1, true},
      {abi::kNoteDialectClap, 1, false},
      {abi::kNoteDialectMidi2, 0, false},
  };
  for (const Case& c : cases) {
    probe.note_dialects = c.dialects;
    instance->prepare(128, 2, 48000.0f);
    EXPECT_EQ(instance->note_mode(), c.mode) << c.dialects;
    EXPECT_EQ(instance->midi_input(), c.midi) << c.dialects;
  }
}

TEST_F(ClapPrepare, AFailedActivationIsRetriedByTheNextPrepare) {
  auto instance = make("gain");
  ASSERT_TRUE(instance);
  probe.activate_ok = false;
  instance->prepare(256, 2, 48000.0f);
  EXPECT_FALSE(instance->handle().active);
  EXPECT_EQ(instance->latency(), 0u);
  EXPECT_EQ(instance->prepared_size(), 256u);
  std::vector<std::vector<float>> audio(2, std::vector<float>(8, 0.5f));
  instance->process(audio, 8);
  EXPECT_EQ(probe.process_calls, 0u);
  probe.activate_ok = true;
  instance->prepare(256, 2, 48000.0f);
  EXPECT_TRUE(instance->handle().active);
  EXPECT_EQ(instance->latency(), 64u);
}

TEST_F(ClapPrepare, AnsweredCallbackRequestsOnlyOnTheMainThread) {
  auto instance = make("gain");
  ASSERT_TRUE(instance);
  host()->request_callback(host());
  host()->request_callback(host());
  std::thread([&] { instance->prepare(256, 2, 48000.0f); }).join();
  EXPECT_EQ(probe.on_main_thread, 0);  // waits for the main thread
  instance->prepare(256, 2, 48000.0f);
  EXPECT_EQ(probe.on_main_thread, 1);
}

TEST_F(ClapPrepare, RefusesIdsThatAreNotClapOnesWithoutSearching) {
  for (const std::string_view id : {std::string_view("clap:"), std::string_view("clap:\0x", 7),
                                    std::string_view("vst3:0123"), std::string_view("au:aufx:abcd:wxyz")}) {
    EXPECT_EQ(instantiate_clap(id), nullptr);
  }
  auto* capture = log::capture_logger();
  capture->clear();
  EXPECT_EQ(instantiate_clap("clap:org.nowhere"), nullptr);
  ASSERT_EQ(capture->records().size(), 1u);
  EXPECT_EQ(capture->records()[0],
            (log::CapturedRecord{log::Level::Warn, "tessaphon_clap_host", "no CLAP plugin `clap:org.nowhere`"}));
  auto box = instantiate_clap(test_id("gain"));
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->descriptor().id, test_id("gain"));
  box->set_offline(true);
  EXPECT_EQ(probe.render_mode, abi::kRenderOffline);
  box->set_offline(false);
  EXPECT_EQ(probe.render_mode, abi::kRenderRealtime);
}

TEST_F(ClapPrepare, DescribesTheParametersItCanShow) {
  const dsp::PluginDescriptor* d = clap_lookup_plugin(test_id("gain"));
  ASSERT_NE(d, nullptr);
  ASSERT_EQ(d->params.size(), 6u);  // hidden, read-only and reversed ones are left out
  struct Expected {
    const char* id;
    const char* label;
    float min, max, def;
    dsp::ParamUnit unit;
  };
  const Expected expected[] = {
      {"0", "Gain", 0.0f, 2.0f, 1.0f, dsp::ParamUnit::Plain},
      {"7", "Filter/Cutoff", 20.0f, 20000.0f, 1000.0f, dsp::ParamUnit::Plain},
      {"2", "Bypass", 0.0f, 1.0f, 0.0f, dsp::ParamUnit::Toggle},
      {"3", "Mode", 0.0f, 3.0f, 0.0f, dsp::ParamUnit::Choice},
      {"6", "Steps", 0.0f, 200.0f, 0.0f, dsp::ParamUnit::Plain},
      {"9", "Param 9", -1.0f, 1.0f, -1.0f, dsp::ParamUnit::Plain},  // no default: the minimum
  };
  for (std::size_t i = 0; i < 6; ++i) {
    const dsp::ParamInfo& p = d->params[i];
    EXPECT_EQ(p.id, expected[i].id);
    EXPECT_EQ(p.label, expected[i].label);
    EXPECT_EQ(p.min, expected[i].min);
    EXPECT_EQ(p.max, expected[i].max);
    EXPECT_EQ(p.default_value, expected[i].def);
    EXPECT_EQ(p.unit, expected[i].unit);
  }
  const auto& choices = d->params[3].choices;
  EXPECT_EQ(std::vector<std::string_view>(choices.begin(), choices.end()),
            (std::vector<std::string_view>{"Soft", "Hard", "2", "Wild"}));
  EXPECT_EQ(clap_id_of("+12"), 12u);
  EXPECT_EQ(clap_id_of("abc"), abi::kInvalidId);
  EXPECT_EQ(clap_id_of("4294967296"), abi::kInvalidId);
  EXPECT_EQ(clap_id_of(""), abi::kInvalidId);
}

TEST_F(ClapPrepare, ReportedValuesBecomeOneChangePerParameter) {
  const dsp::PluginDescriptor* d = clap_lookup_plugin(test_id("gain"));
  ASSERT_NE(d, nullptr);
  const auto ids = clap_ids_of(*d);
  const std::vector<ReportedChange> reported = {{0, 0.2}, {2, 0.4}, {99, 1.0}, {0, 0.7}, {7, 1e9}, {3, NAN}};
  EXPECT_EQ(convert_reported_changes(reported, ids, *d),
            (std::vector<dsp::ParamChange>{{"0", 0.7f}, {"2", 0.0f}, {"7", 20000.0f}, {"3", 0.0f}}));
}

}  // namespace
}  // namespace tessaphon::clap_host

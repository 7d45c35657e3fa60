#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "tessaphon/dsp/plugins/plugin_factory.hpp"
#include "tone_measure.hpp"

namespace tessaphon::dsp {
namespace {

using Audio = std::vector<std::vector<float>>;

PluginBox prepared(const char* id, std::initializer_list<std::pair<const char*, float>> values, float rate = 48000.0f,
                   std::size_t channels = 1) {
  auto p = create_builtin_plugin(id);
  for (const auto& [param, v] : values) EXPECT_TRUE(p->set_param(param, v)) << param;
  p->prepare(1024, channels, rate);
  return p;
}

Audio ramp(std::size_t frames, std::size_t channels = 1) {
  Audio audio(channels, std::vector<float>(frames));
  for (auto& channel : audio)
    for (std::size_t i = 0; i < frames; ++i) channel[i] = 0.001f * static_cast<float>(i + 1);
  return audio;
}

Audio sine(std::size_t frames, double freq, std::size_t channels = 1) {
  Audio audio(channels, std::vector<float>(frames));
  for (auto& channel : audio)
    for (std::size_t i = 0; i < frames; ++i) channel[i] = static_cast<float>(0.5 * std::sin(2.0 * std::numbers::pi * freq * i / 48000.0));
  return audio;
}

TEST(PitchShifter, UnshiftedIsTheInputDelayedByItsLatency) {
  struct Case {
    float rate;
    std::size_t latency;
  };
  for (const Case c : {Case{48000, 1201}, Case{44100, 1104}}) EXPECT_EQ(prepared("pitch_shifter", {}, c.rate)->latency(), c.latency);
  auto p = prepared("pitch_shifter", {});
  auto audio = ramp(4096);
  const Audio input = audio;
  p->process(audio, 4096);
  for (std::size_t i = 0; i < 4096; ++i) ASSERT_EQ(audio[0][i], i < 1201 ? 0.0f : input[0][i - 1201]) << i;
}

TEST(PitchShifter, AnOctaveUpDoublesTheFrequency) {
  auto p = prepared("pitch_shifter", {{"semitones", 12.0f}});
  // 400 Hz fits whole cycles into half a window, so the two taps meet in phase.
  auto audio = sine(96000, 400.0);
  p->process(audio, 96000);
  EXPECT_GT(component(audio[0], 800.0), 0.4);
  EXPECT_LT(component(audio[0], 400.0), 0.01);
}

TEST(FreqShifter, MovesTheSpectrumByTheShift) {
  struct Case {
    float mode;
    std::size_t channels;
    double up_left, down_left, up_right, down_right;  // expected component sizes, -1 for unchecked
  };
  const Case cases[] = {
      {0, 1, 0.5, 0.0, -1, -1},
      {1, 1, 0.0, 0.5, -1, -1},
      {2, 1, 0.25, 0.25, -1, -1},
      {3, 2, 0.0, 0.5, 0.5, 0.0},
      {3, 1, 0.25, 0.25, -1, -1},
  };
  for (const auto& c : cases) {
    auto p = prepared("freq_shifter", {{"mode", c.mode}}, 48000.0f, c.channels);
    auto audio = sine(48000, 1000.0, c.channels);
    p->process(audio, 48000);
    EXPECT_NEAR(component(audio[0], 1100.0), c.up_left, 0.02) << c.mode;
    EXPECT_NEAR(component(audio[0], 900.0), c.down_left, 0.02) << c.mode;
    if (c.up_right >= 0) {
      EXPECT_NEAR(component(audio[1], 1100.0), c.up_right, 0.02);
      EXPECT_NEAR(component(audio[1], 900.0), c.down_right, 0.02);
    }
  }
}

TEST(FreqShifter, TailOfTheSlowestSection) {
  EXPECT_EQ(prepared("freq_shifter", {})->tail(), 19570u);
  EXPECT_EQ(prepared("freq_shifter", {{"feedback", 70.0f}})->tail(), 65232u);
}

TEST(TimeShift, DelaysByWholeSamples) {
  auto none = prepared("time_shift", {});
  auto audio = ramp(64);
  const Audio input = audio;
  none->process(audio, 64);
  EXPECT_EQ(audio, input);
  EXPECT_EQ(none->tail(), 0u);

  auto far = prepared("time_shift", {{"delay_ms", 1000.0f}, {"delay_samples", 10000.0f}});
  EXPECT_EQ(far->tail(), 58000u);
  auto some = prepared("time_shift", {{"delay_samples", 3.4f}});
  auto delayed = ramp(8);
  const Audio ramp_in = delayed;
  some->process(delayed, 8);
  EXPECT_EQ(delayed[0], (std::vector<float>{0, 0, 0, ramp_in[0][0], ramp_in[0][1], ramp_in[0][2], ramp_in[0][3], ramp_in[0][4]}));
}

TEST(TimeShift, CrossfadesOverExactly256Frames) {
  auto p = prepared("time_shift", {});
  Audio ones(1, std::vector<float>(1024, 1.0f));
  p->process(ones, 1024);
  p->set_param("delay_samples", 2000.0f);  // the new tap reads silence from before the input began
  EXPECT_EQ(p->tail(), 2000u);
  Audio more(1, std::vector<float>(300, 1.0f));
  p->process(more, 300);
  EXPECT_EQ(more[0][0], 1.0f);
  EXPECT_NEAR(more[0][128], 0.5f, 1e-6f);
  EXPECT_GT(more[0][255], 0.0f);
  EXPECT_EQ(more[0][256], 0.0f) << "the fade is over after 256 frames";
}

}  // namespace
}  // namespace tessaphon::dsp

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <set>
#include <vector>

#include "tessaphon/dsp/plugins/plugin_factory.hpp"
#include "tone_measure.hpp"

namespace tessaphon::dsp {
namespace {

using Audio = std::vector<std::vector<float>>;

PluginBox prepared(const char* id, std::initializer_list<std::pair<const char*, float>> values, float rate = 48000.0f) {
  auto p = create_builtin_plugin(id);
  for (const auto& [param, v] : values) EXPECT_TRUE(p->set_param(param, v)) << param;
  p->prepare(1024, 1, rate);
  return p;
}

Audio sine(std::size_t frames, float freq, float amplitude = 0.5f) {
  Audio audio(1, std::vector<float>(frames));
  for (std::size_t i = 0; i < frames; ++i) audio[0][i] = amplitude * std::sin(2.0 * std::numbers::pi * freq * i / 48000.0);
  return audio;
}

TEST(Saturator, NormalisedSoftClipAndDryMix) {
  auto p = prepared("saturator", {{"drive", 0.0f}});
  Audio audio = {{1.0f, 0.5f, -1.0f, NAN}};
  p->process(audio, 4);
  EXPECT_NEAR(audio[0][0], 1.0f, 1e-6f);
  EXPECT_NEAR(audio[0][1], std::tanh(0.5f) / std::tanh(1.0f), 1e-6f);
  EXPECT_NEAR(audio[0][2], -1.0f, 1e-6f);
  EXPECT_EQ(audio[0][3], 0.0f);

  auto dry = prepared("saturator", {{"mix", 0.0f}});
  auto signal = sine(512, 440.0f);
  const Audio input = signal;
  dry->process(signal, 512);
  EXPECT_EQ(signal, input);
}

TEST(Saturator, AsymmetryIsFreedOfItsOffset) {
  auto p = prepared("saturator", {{"bias", 100.0f}, {"drive", 12.0f}});
  auto audio = sine(96000, 200.0f);
  p->process(audio, 96000);
  double mean = 0.0;
  for (std::size_t i = 48000; i < 96000; ++i) mean += audio[0][i];
  EXPECT_LT(std::fabs(mean / 48000.0), 1e-3);
}

TEST(BitCrusher, HoldsSamplesAtTheReducedRate) {
  auto p = prepared("lofi", {{"bits", 24.0f}}, 44100.0f);
  Audio ramp(1, std::vector<float>(16));
  for (std::size_t i = 0; i < 16; ++i) ramp[0][i] = 0.01f * static_cast<float>(i + 1);
  p->process(ramp, 16);
  std::vector<std::size_t> takes;
  for (std::size_t i = 0; i < 16; ++i)
    if (i == 0 || ramp[0][i] != ramp[0][i - 1]) takes.push_back(i);
  EXPECT_EQ(takes, (std::vector<std::size_t>{0, 3, 7, 11, 15}));
}

TEST(BitCrusher, OneBitGivesThreeLevels) {
  auto p = prepared("lofi", {{"bits", 1.0f}, {"sample_rate", 48000.0f}});
  auto audio = sine(4800, 100.0f, 1.0f);
  p->process(audio, 4800);
  std::set<float> levels(audio[0].begin(), audio[0].end());
  EXPECT_EQ(levels, (std::set<float>{-1.0f, 0.0f, 1.0f}));
}

TEST(Rectifier, FullWaveDoublesTheFrequencyHalfWaveKeepsIt) {
  auto full = prepared("rectifier", {});
  auto audio = sine(96000, 100.0f);
  full->process(audio, 96000);
  EXPECT_GT(component(audio[0], 200.0), 0.15);
  EXPECT_LT(component(audio[0], 100.0), 0.01);

  auto half = prepared("rectifier", {{"mode", 0.0f}});
  auto kept = sine(96000, 100.0f);
  half->process(kept, 96000);
  EXPECT_GT(component(kept[0], 100.0), 0.2);

  auto dry = prepared("rectifier", {{"mix", 0.0f}, {"output", -6.0f}});
  auto scaled = sine(64, 100.0f);
  const Audio input = scaled;
  dry->process(scaled, 64);
  for (std::size_t i = 0; i < 64; ++i) EXPECT_EQ(scaled[0][i], input[0][i] * std::pow(10.0f, -6.0f / 20.0f));
}

TEST(Subharmonic, AddsTheOctaveBelow) {
  auto p = prepared("subharmonic", {});
  auto audio = sine(96000, 70.0f);
  p->process(audio, 96000);
  EXPECT_GT(component(audio[0], 35.0), 0.05);
  EXPECT_GT(component(audio[0], 70.0), 0.3) << "the dry signal stays at 50 % mix";

  auto solo = prepared("subharmonic", {{"wet_solo", 1.0f}});
  auto wet = sine(96000, 70.0f);
  solo->process(wet, 96000);
  EXPECT_LT(component(wet[0], 70.0), 0.1) << "wet solo mutes the dry path";
  EXPECT_GT(component(wet[0], 35.0), 0.05);
}

TEST(Subharmonic, TailOfTheMostResonantLowestFilter) {
  auto p = prepared("subharmonic", {{"hp_q", 5.0f}, {"hp_freq", 5.0f}});
  EXPECT_NEAR(static_cast<double>(p->tail()), 5.0 * 6.9 / (std::numbers::pi * 5.0) * 48000.0, 2.0);
}

}  // namespace
}  // namespace tessaphon::dsp

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numbers>
#include <string_view>
#include <vector>

#include "tessaphon/base/testing/counting_allocator.hpp"
#include "tessaphon/dsp/plugins/plugin_factory.hpp"

namespace tessaphon::dsp {
namespace {

PluginBox prepared(const char* id, std::size_t channels = 2, float rate = 48000.0f) {
  auto p = create_builtin_plugin(id);
  p->prepare(1024, channels, rate);
  return p;
}

std::vector<std::vector<float>> constant(std::size_t channels, std::size_t frames, float value) {
  return std::vector<std::vector<float>>(channels, std::vector<float>(frames, value));
}

TEST(AllocationCounter, CountsThisThreadsAllocations) {
  base::testing::AllocationCounter scope;
  auto* leak_check = new std::vector<int>(10);
  delete leak_check;
  EXPECT_EQ(scope.count(), 2u);
}

TEST(GainAndTrim, SilenceAtTheFloorAndBitExactUnity) {
  struct Case {
    const char* id;
    float db;
    float invert;
    float expected;  // the settled factor
  };
  const Case cases[] = {
      {"gain", 0.0f, 0.0f, 1.0f},
      {"gain", -96.0f, 0.0f, 0.0f},
      {"gain", 6.0f, 0.0f, std::pow(10.0f, 6.0f / 20.0f)},
      {"trim", -96.0f, 1.0f, 0.0f},
      {"trim", 0.0f, 1.0f, -1.0f},
      {"trim", -6.0f, 0.0f, std::pow(10.0f, -6.0f / 20.0f)},
  };
  for (const auto& c : cases) {
    auto p = create_builtin_plugin(c.id);
    p->set_param("gain", c.db);
    if (std::string_view(c.id) == "trim") p->set_param("invert", c.invert);
    p->prepare(512, 2, 48000.0f);  // prepare jumps straight to the target
    auto audio = constant(2, 64, 0.75f);
    audio[1][3] = 1e-30f;
    p->process(audio, 64);
    EXPECT_EQ(audio[0][10], 0.75f * c.expected) << c.id << " " << c.db;
    EXPECT_EQ(audio[1][3], 1e-30f * c.expected) << c.id << " " << c.db;
    if (c.expected == 0.0f) EXPECT_FALSE(std::signbit(audio[0][0]) && c.invert == 0.0f);
  }
}

TEST(GainAndTrim, GlidesAfterAChangeButJumpsOnReset) {
  auto trim = prepared("trim");
  trim->set_param("invert", 1.0f);  // +1 to -1 over 10 ms, through 0
  auto audio = constant(1, 960, 1.0f);
  trim->process(audio, 960);
  EXPECT_GT(audio[0][0], 0.0f);
  EXPECT_NEAR(audio[0][959], -(1.0f - 2.0f * std::exp(-2.0f)), 1e-3f);  // two time constants of 10 ms
  bool crossed = false;
  for (std::size_t i = 1; i < 960; ++i) crossed |= audio[0][i - 1] > 0.0f && audio[0][i] <= 0.0f;
  EXPECT_TRUE(crossed);
  auto settled = constant(1, 9600, 1.0f);
  trim->process(settled, 9600);
  EXPECT_EQ(settled[0][9599], -1.0f);

  auto gain = prepared("gain");
  gain->set_param("gain", -96.0f);
  gain->reset();
  auto after_reset = constant(1, 4, 1.0f);
  gain->process(after_reset, 4);
  EXPECT_EQ(after_reset[0][0], 0.0f);
}

TEST(Invert, FlipsTheSignBitOnly) {
  auto p = prepared("invert");
  std::vector<std::vector<float>> audio = {{0.0f, -0.0f, 0.5f, -INFINITY}};
  p->process(audio, 4);
  EXPECT_TRUE(std::signbit(audio[0][0]));
  EXPECT_FALSE(std::signbit(audio[0][1]));
  EXPECT_EQ(audio[0][2], -0.5f);
  EXPECT_EQ(audio[0][3], INFINITY);
  EXPECT_FALSE(p->set_param("gain", 1.0f));
  EXPECT_TRUE(p->descriptor().params.empty());
}

TEST(DcOffsetRemoval, DecaysAConstantAndRecoversFromNan) {
  auto p = prepared("dc_offset_removal", 1);
  auto audio = constant(1, 48000, 0.5f);
  p->process(audio, 48000);
  EXPECT_EQ(audio[0][0], 0.5f);
  // Time constant 1 / (2π · 5) s: after 0.1 s the output has fallen to e^-π of its start.
  EXPECT_NEAR(audio[0][4800], 0.5f * std::exp(-std::numbers::pi_v<float>), 2e-3f);
  EXPECT_LT(std::fabs(audio[0][47999]), 1e-6f);

  auto q = prepared("dc_offset_removal", 1);
  std::vector<std::vector<float>> step = {{0.5f, NAN, 0.25f}};
  q->process(step, 3);
  const float r = std::exp(-2.0f * std::numbers::pi_v<float> * 5.0f / 48000.0f);
  EXPECT_EQ(step[0][1], r * 0.5f - 0.5f);
  EXPECT_TRUE(std::isfinite(step[0][2]));
}

TEST(Dither, QuantisesToTheWordAndKeepsSilenceSilent) {
  struct Case {
    float bits;
    int word;
  };
  for (const Case c : {Case{0, 16}, Case{1, 20}, Case{2, 24}}) {
    auto p = prepared("dither", 2);
    p->set_param("bits", c.bits);
    p->set_param("noise_shaping", 1.0f);
    auto audio = constant(2, 4096, 0.5f);
    audio[1].assign(4096, 1.0f);
    std::fill(audio[0].begin() + 1000, audio[0].begin() + 1100, 0.0f);
    p->process(audio, 4096);
    const float q = std::ldexp(1.0f, 1 - c.word);
    for (float v : audio[0]) EXPECT_EQ(std::fmod(v, q), 0.0f);
    for (std::size_t i = 1000; i < 1100; ++i) EXPECT_EQ(audio[0][i], 0.0f);
    for (float v : audio[1]) EXPECT_LE(v, 1.0f - q);
  }
}

TEST(SignalGenerator, WaveformsLevelsAndTheIncrementLimit) {
  auto sine = prepared("signal_generator", 2);
  auto audio = constant(2, 48, 0.9f);
  sine->process(audio, 48);
  EXPECT_EQ(audio[0][0], 0.0f);  // the input is replaced, phase starts at 0
  EXPECT_NEAR(audio[0][12], 0.1f, 1e-6f);  // -20 dB at a quarter period of 1 kHz
  EXPECT_EQ(audio[0], audio[1]);

  auto fast = prepared("signal_generator", 1, 32000.0f);
  fast->set_param("freq", 20000.0f);
  fast->reset();
  auto clamped = constant(1, 3, 0.0f);
  fast->process(clamped, 3);
  const float two_pi = 2.0f * std::numbers::pi_v<float>;
  EXPECT_NEAR(clamped[0][1], 0.1f * std::sin(two_pi * 0.49f), 1e-6f) << "the increment stops at 0.49";
  EXPECT_NEAR(clamped[0][2], 0.1f * std::sin(two_pi * 0.98f), 1e-6f);

  for (float wave : {4.0f, 5.0f}) {
    auto noise = prepared("signal_generator", 1);
    noise->set_param("waveform", wave);
    noise->set_param("level", 0.0f);
    noise->reset();
    auto out = constant(1, 48000, 0.0f);
    noise->process(out, 48000);
    float peak = 0.0f;
    for (float v : out[0]) peak = std::max(peak, std::fabs(v));
    EXPECT_LE(peak, 1.0f);
    EXPECT_GT(peak, 0.1f);
  }

  auto gliding = prepared("signal_generator", 1);
  gliding->set_param("waveform", 3.0f);
  gliding->reset();
  gliding->set_param("level", 0.0f);  // glides from 0.1 to 1 over 20 ms
  auto tri = constant(1, 48000, 0.0f);
  gliding->process(tri, 48000);
  EXPECT_LT(std::fabs(tri[0][12]), 0.2f);
  EXPECT_NEAR(tri[0][48000 - 36], 1.0f, 3e-3f);  // a triangle peak once settled (the phase drifts a little)
}

}  // namespace
}  // namespace tessaphon::dsp

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "tessaphon/dsp/plugins/plugin_factory.hpp"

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

Audio constant(std::size_t frames, float value) { return Audio(1, std::vector<float>(frames, value)); }

float level(float db) { return std::pow(10.0f, db / 20.0f); }

TEST(Compressor, LookaheadDelaysTheSignalByItsLatency) {
  struct Case {
    float lookahead_ms;
    float rate;
    std::size_t latency;
  };
  for (const Case c : {Case{5, 48000, 240}, Case{0, 48000, 0}, Case{10, 44100, 441}, Case{10, 48000, 480}}) {
    auto p = prepared("compressor", {{"lookahead", c.lookahead_ms}, {"threshold", 0.0f}, {"knee", 0.0f}}, c.rate);
    EXPECT_EQ(p->latency(), c.latency) << c.lookahead_ms << " ms at " << c.rate;
    Audio audio(1, std::vector<float>(1024));
    for (std::size_t i = 0; i < 1024; ++i) audio[0][i] = 0.0004f * static_cast<float>(i + 1);  // stays under the 0 dB threshold
    const Audio input = audio;
    p->process(audio, 1024);
    for (std::size_t i = 0; i < 1024; ++i)
      ASSERT_EQ(audio[0][i], i < c.latency ? 0.0f : input[0][i - c.latency]) << i;
  }
}

TEST(Compressor, LookaheadChangesTheLatencyAtOnce) {
  auto p = prepared("compressor", {});
  EXPECT_EQ(p->latency(), 0u);
  p->set_param("lookahead", 2.0f);
  EXPECT_EQ(p->latency(), 96u);
}

// The steady reduction for a constant input `over_db` above (or below) the threshold of -20 dB.
float settled_reduction(std::initializer_list<std::pair<const char*, float>> values, float over_db) {
  auto p = prepared("compressor", values);
  auto audio = constant(48000, level(-20.0f + over_db));
  p->process(audio, 48000);
  auto more = constant(64, level(-20.0f + over_db));
  p->process(more, 64);
  return p->gain_reduction_db();
}

TEST(Compressor, GainComputer) {
  struct Case {
    std::initializer_list<std::pair<const char*, float>> values;
    float over_db;
    float reduction;
  };
  const Case cases[] = {
      {{{"limiter", 1.0f}, {"knee", 0.0f}, {"ratio", 2.0f}}, 10.0f, 9.99f},  // the limiter ignores the ratio
      {{{"knee", 6.0f}, {"ratio", 4.0f}}, 0.0f, 0.5625f},                    // halfway into the knee
      {{{"knee", 6.0f}, {"ratio", 4.0f}}, 3.0f, 2.25f},                      // the knee meets the line
      {{{"knee", 0.0f}, {"ratio", 4.0f}}, 8.0f, 6.0f},
      {{{"knee", 6.0f}, {"ratio", 4.0f}}, -4.0f, 0.0f},                      // below the knee
  };
  for (const auto& c : cases) EXPECT_NEAR(settled_reduction(c.values, c.over_db), c.reduction, 2e-3f) << c.over_db;
}

TEST(Compressor, DryMixIsTheDelayedInputWhileTheMeterStillReads) {
  auto p = prepared("compressor", {{"mix", 0.0f}, {"lookahead", 1.0f}, {"knee", 0.0f}});
  auto audio = constant(4800, 0.9f);
  p->process(audio, 4800);
  EXPECT_EQ(audio[0][47], 0.0f);
  EXPECT_EQ(audio[0][48], 0.9f);
  EXPECT_EQ(audio[0][4799], 0.9f);
  EXPECT_GT(p->gain_reduction_db(), 10.0f);
  Audio empty = constant(0, 0.0f);
  p->process(empty, 0);
  EXPECT_EQ(p->gain_reduction_db(), 0.0f);
}

TEST(Compressor, MakeupGlides) {
  auto p = prepared("compressor", {{"threshold", 0.0f}});
  p->set_param("makeup", 40.0f);
  auto audio = constant(9600, 0.001f);
  p->process(audio, 9600);
  EXPECT_LT(audio[0][0], 0.0012f);
  EXPECT_NEAR(audio[0][9599], 0.1f, 1e-4f);
}

TEST(ExpanderGate, RatioOneNeverCuts) {
  auto p = prepared("expander_gate", {{"ratio", 1.0f}});
  auto audio = constant(4800, 0.0001f);
  p->process(audio, 4800);
  EXPECT_EQ(audio[0][4799], 0.0001f);
  EXPECT_EQ(p->gain_reduction_db(), 0.0f);
}

TEST(ExpanderGate, HoldsThenClosesToItsRange) {
  auto p = prepared("expander_gate", {});
  auto loud = constant(4800, 0.5f);
  p->process(loud, 4800);
  EXPECT_EQ(loud[0][4799], 0.5f);
  // Quiet after loud: the 5 ms detector fall takes 0.5 under -40 dB after 5 ms × ln 50 (939
  // samples); the gate then holds for 50 ms (2400 samples) before it starts to close.
  auto quiet = constant(48000, 0.001f);
  p->process(quiet, 48000);
  std::size_t first_cut = 0;
  while (first_cut < quiet[0].size() && quiet[0][first_cut] == 0.001f) ++first_cut;
  EXPECT_NEAR(static_cast<double>(first_cut), 939.0 + 2400.0, 3.0);
  EXPECT_NEAR(quiet[0][47999], 0.001f * 1e-4f, 1e-9f) << "closed by the 80 dB range";
  EXPECT_NEAR(p->gain_reduction_db(), 80.0f, 0.05f);
  p->reset();
  auto again = constant(4, 0.001f);
  p->process(again, 4);
  EXPECT_NEAR(again[0][0], 0.001f, 3e-6f) << "reset reopens the gate; it starts closing from there";
  EXPECT_LT(p->gain_reduction_db(), 0.1f);
}

}  // namespace
}  // namespace tessaphon::dsp

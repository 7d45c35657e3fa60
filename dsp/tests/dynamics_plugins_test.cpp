#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <vector>

#include "tessaphon/dsp/plugins/biquad.hpp"
#include "tessaphon/dsp/plugins/param_store.hpp"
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

// The compressor's output, frame by frame, from its rules: detector (side-chain high-pass on),
// soft-knee gain computer, attack/release, gliding makeup and mix, look-ahead delay. Two
// channels with NaN, infinite and -0 samples, blocks of uneven length, and a makeup and mix
// change between calls; compared bit for bit.
TEST(Compressor, MatchesItsPerFrameRulesBitForBit) {
  constexpr float kRate = 48000.0f;
  constexpr std::size_t kDelay = 96;  // 2 ms
  auto p = prepared("compressor",
                    {{"threshold", -30.0f}, {"ratio", 4.0f}, {"attack", 5.0f}, {"release", 50.0f}, {"knee", 6.0f},
                     {"sc_hpf_on", 1.0f}, {"sc_hpf_freq", 150.0f}, {"lookahead", 2.0f}, {"mix", 70.0f}, {"makeup", 3.0f}},
                    kRate, 2);
  ASSERT_EQ(p->latency(), kDelay);
  const float attack = time_constant_coeff(5.0f * 0.001f, kRate);
  const float release = time_constant_coeff(50.0f * 0.001f, kRate);
  const float slope = 1.0f - 1.0f / 4.0f;
  std::array<BiquadSection, 2> sidechain{};
  for (auto& section : sidechain) section.coeffs = design_biquad(FilterKind::HighPass, 150.0f, 0.70710677f, 0.0f, kRate);
  const float glide = time_constant_coeff(0.020000001f, kRate);
  ParamSmoother makeup{db_to_gain(3.0f), db_to_gain(3.0f), glide};
  ParamSmoother mix{0.7f, 0.7f, glide};
  float reduction = 0.0f;
  std::array<std::vector<float>, 2> history;
  const auto sample = [](std::size_t c, std::size_t i) {
    switch ((i * 5 + c * 11) % 211) {
      case 0: return NAN;
      case 1: return INFINITY;
      case 2: return -0.0f;
      default: return (0.2f + 0.6f * std::fabs(std::sin(0.0007f * static_cast<float>(i)))) * std::sin(0.03f * static_cast<float>(i * (c + 1)));
    }
  };
  std::size_t at = 0;
  for (const std::size_t frames : {1000, 63, 130, 2049}) {
    Audio audio(2, std::vector<float>(frames));
    for (std::size_t c = 0; c < 2; ++c)
      for (std::size_t i = 0; i < frames; ++i) audio[c][i] = sample(c, at + i);
    Audio expected = audio;
    float meter = 0.0f;
    for (std::size_t i = 0; i < frames; ++i) {
      float u = 0.0f;
      for (std::size_t c = 0; c < 2; ++c) {
        const float m = std::fabs(biquad_step_rt(sidechain[c], audio[c][i]));
        if (m > u && m <= 3.4028235e38f) u = m;
      }
      const float over = gain_to_db(u) - -30.0f;
      float wanted = 0.0f;
      if (6.0f >= 2.0f * std::fabs(over)) wanted = slope * (over + 3.0f) * (over + 3.0f) / 12.0f;
      else if (over > 0.0f) wanted = slope * over;
      reduction = (reduction - wanted) * (wanted > reduction ? attack : release) + wanted;
      if (!std::isfinite(reduction)) reduction = 0.0f;
      meter = std::max(meter, reduction);
      smoother_step_rt(makeup);
      smoother_step_rt(mix);
      const float wet = db_to_gain(-reduction) * makeup.current * mix.current;
      for (std::size_t c = 0; c < 2; ++c) {
        history[c].push_back(audio[c][i]);
        const float d = history[c].size() > kDelay ? history[c][history[c].size() - 1 - kDelay] : 0.0f;
        expected[c][i] = d * wet + (1.0f - mix.current) * d;
      }
    }
    p->process(audio, frames);
    for (std::size_t c = 0; c < 2; ++c)
      for (std::size_t i = 0; i < frames; ++i)
        ASSERT_EQ(std::bit_cast<std::uint32_t>(audio[c][i]), std::bit_cast<std::uint32_t>(expected[c][i]))
            << "channel " << c << " frame " << at + i;
    EXPECT_EQ(p->gain_reduction_db(), meter);
    at += frames;
    p->set_param("makeup", 9.0f * static_cast<float>(at % 3));
    p->set_param("mix", static_cast<float>(at % 100));
    makeup.target = db_to_gain(9.0f * static_cast<float>(at % 3));
    mix.target = static_cast<float>(at % 100) / 100.0f;
  }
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

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "tessaphon/dsp/plugins/plugin_factory.hpp"

namespace tessaphon::dsp {
namespace {

using Audio = std::vector<std::vector<float>>;

Audio tone(std::size_t frames, float amplitude, float freq = 440.0f) {
  Audio audio(2, std::vector<float>(frames));
  for (std::size_t i = 0; i < frames; ++i)
    audio[0][i] = audio[1][i] = amplitude * std::sin(2.0f * 3.14159265f * freq * i / 48000.0f);
  return audio;
}

PluginBox strip() {
  auto p = create_builtin_plugin("channel_strip");
  p->prepare(1024, 2, 48000.0f);
  return p;
}

TEST(ChannelStrip, ANewStripLeavesAudioUnchanged) {
  auto p = strip();
  auto audio = tone(4096, 0.5f);
  const Audio input = audio;
  p->process(audio, 4096);
  EXPECT_EQ(audio, input);
  EXPECT_EQ(p->gain_reduction_db(), 0.0f);
}

TEST(ChannelStrip, ClampsAndRoutesIntoItsStages) {
  auto p = strip();
  EXPECT_TRUE(p->set_param("comp_ratio", 500.0f));
  EXPECT_EQ(p->param("comp_ratio"), 100.0f);
  EXPECT_FALSE(p->set_param("ratio", 2.0f)) << "inner ids are not the strip's";

  // Input gain clamps to -24 dB and glides there over about 20 ms.
  p->set_param("input_gain", -200.0f);
  EXPECT_EQ(p->param("input_gain"), -24.0f);
  Audio ones(2, std::vector<float>(9600, 1.0f));
  p->process(ones, 9600);
  EXPECT_GT(ones[0][0], 0.9f);
  EXPECT_NEAR(ones[0][959], 0.0631f + (1.0f - 0.0631f) * std::exp(-1.0f), 2e-3f);
  EXPECT_NEAR(ones[0][9599], 0.0631f, 1e-4f);
}

TEST(ChannelStrip, ReductionIsTheSumOfTheSwitchedOnStages) {
  auto p = strip();
  p->set_param("gate_on", 1.0f);
  p->set_param("comp_on", 1.0f);
  p->set_param("gate_threshold", -20.0f);
  p->set_param("comp_threshold", -40.0f);
  // A tone at -30 dB peak: under the gate's threshold and over the compressor's.
  auto audio = tone(24000, std::pow(10.0f, -30.0f / 20.0f));
  p->process(audio, 24000);
  const float both = p->gain_reduction_db();
  p->set_param("gate_on", 0.0f);
  const float compressor_only = p->gain_reduction_db();
  EXPECT_GT(compressor_only, 0.0f);
  EXPECT_GT(both, compressor_only + 10.0f) << "the gate's share is gone on the next read";
}

TEST(ChannelStrip, EqSwitchBypassesTheWholeEqualiser) {
  auto with_eq = strip();
  with_eq->set_param("hpf_on", 1.0f);
  with_eq->set_param("hpf_freq", 2000.0f);
  auto cut = tone(4800, 0.5f, 100.0f);
  with_eq->process(cut, 4800);
  EXPECT_LT(std::fabs(cut[0][4700]), 0.05f);

  auto bypassed = strip();
  bypassed->set_param("hpf_on", 1.0f);
  bypassed->set_param("hpf_freq", 2000.0f);
  bypassed->set_param("eq_on", 0.0f);
  auto audio = tone(4800, 0.5f, 100.0f);
  const Audio input = audio;
  bypassed->process(audio, 4800);
  EXPECT_EQ(audio, input);
}

}  // namespace
}  // namespace tessaphon::dsp

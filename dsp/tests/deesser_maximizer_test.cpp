#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "tessaphon/dsp/plugins/biquad.hpp"
#include "tessaphon/dsp/plugins/plugin_factory.hpp"

namespace tessaphon::dsp {
namespace {

using Audio = std::vector<std::vector<float>>;

Audio sine(std::size_t frames, float amplitude, float freq, std::size_t channels = 2) {
  Audio audio(channels, std::vector<float>(frames));
  for (std::size_t c = 0; c < channels; ++c)
    for (std::size_t i = 0; i < frames; ++i)
      audio[c][i] = amplitude * std::sin(2.0f * std::numbers::pi_v<float> * freq * i / 48000.0f + c);
  return audio;
}

PluginBox prepared(const char* id, float rate = 48000.0f) {
  auto p = create_builtin_plugin(id);
  p->prepare(1024, 2, rate);
  return p;
}

TEST(Maximizer, LatencyFollowsTheRate) {
  struct Case {
    float rate;
    std::size_t latency;
  };
  for (const Case c : {Case{48000, 71}, Case{44100, 65}, Case{500, 71}, Case{96000, 143}})
    EXPECT_EQ(prepared("maximizer", c.rate)->latency(), c.latency) << c.rate;
}

TEST(Maximizer, NeverExceedsItsCeiling) {
  auto p = prepared("maximizer");
  p->set_param("threshold", -6.0f);
  p->reset();
  const float ceiling = std::pow(10.0f, -0.3f / 20.0f);
  for (int block = 0; block < 60; ++block) {
    auto audio = sine(512, 1.0f, block < 20 ? 97.0f + block * 53.0f : 440.0f);
    if (block < 20) audio[0][7] = 3.0f;  // an isolated spike must not pass either
    p->process(audio, 512);
    for (const auto& channel : audio)
      for (float v : channel) ASSERT_LE(std::fabs(v), ceiling);
  }
  EXPECT_NEAR(p->gain_reduction_db(), 6.3f, 0.4f);
}

TEST(Maximizer, SilenceIsDelayedSilenceAndNanBecomesZero) {
  auto p = prepared("maximizer");
  Audio quiet(2, std::vector<float>(256, 0.0f));
  quiet[0][10] = NAN;
  quiet[1][10] = 0.25f;
  p->process(quiet, 256);
  EXPECT_EQ(quiet[0][10 + 71], 0.0f);
  EXPECT_EQ(quiet[1][10 + 71], 0.25f) << "below the ceiling a sample passes unchanged, 71 frames late";
  EXPECT_EQ(quiet[1][10 + 70], 0.0f);
  EXPECT_EQ(p->gain_reduction_db(), 0.0f);
}

TEST(Maximizer, ANewCeilingHoldsFromTheNextFrame) {
  auto p = prepared("maximizer");
  auto loud = sine(4800, 1.0f, 440.0f);
  p->process(loud, 4800);
  p->set_param("ceiling", -6.0f);
  auto next = sine(256, 1.0f, 440.0f);
  p->process(next, 256);
  for (const auto& channel : next)
    for (float v : channel) ASSERT_LE(std::fabs(v), std::pow(10.0f, -6.0f / 20.0f));
}

TEST(DeEsser, ListenPassesTheDetectorSignalAndReportsTheCut) {
  auto p = prepared("de_esser");
  p->set_param("listen", 1.0f);
  auto audio = sine(4800, 0.5f, 8000.0f);
  auto low = sine(4800, 0.5f, 500.0f);
  for (std::size_t c = 0; c < 2; ++c)
    for (std::size_t i = 0; i < 4800; ++i) audio[c][i] += low[c][i];
  auto expected = audio;
  BiquadSection detector{design_biquad(FilterKind::HighPass, 6000.0f, 0.70710677f, 0.0f, 48000.0f)};
  for (float& v : expected[0]) v = biquad_step_rt(detector, v);
  p->process(audio, 4800);
  EXPECT_EQ(audio[0], expected[0]);
  EXPECT_GT(p->gain_reduction_db(), 5.0f);
}

TEST(DeEsser, CutsSibilanceByItsRangeAndLetsLowsThrough) {
  auto p = prepared("de_esser");
  p->set_param("threshold", -40.0f);
  auto hiss = sine(48000, 0.5f, 10000.0f);
  p->process(hiss, 48000);
  EXPECT_NEAR(p->gain_reduction_db(), 10.0f, 1e-4f) << "held at the 10 dB range";
  float peak = 0.0f;
  for (std::size_t i = 40000; i < 48000; ++i) peak = std::max(peak, std::fabs(hiss[0][i]));
  EXPECT_NEAR(20.0f * std::log10(peak / 0.5f), -10.0f, 1.0f);

  auto q = prepared("de_esser");
  auto lows = sine(4800, 0.5f, 200.0f);
  const Audio input = lows;
  q->process(lows, 4800);
  EXPECT_EQ(lows, input) << "a low tone never reaches the threshold: the shelf stays the identity";
  Audio none(2);
  q->process(none, 0);
  EXPECT_EQ(q->gain_reduction_db(), 0.0f);
}

}  // namespace
}  // namespace tessaphon::dsp

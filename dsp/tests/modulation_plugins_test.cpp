#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "tessaphon/dsp/plugins/plugin_factory.hpp"

namespace tessaphon::dsp {
namespace {

using Audio = std::vector<std::vector<float>>;

PluginBox prepared(const char* id, std::initializer_list<std::pair<const char*, float>> values, std::size_t channels = 1) {
  auto p = create_builtin_plugin(id);
  for (const auto& [param, v] : values) EXPECT_TRUE(p->set_param(param, v)) << param;
  p->prepare(1024, channels, 48000.0f);
  return p;
}

Audio impulse(std::size_t frames, std::size_t channels = 1) {
  Audio audio(channels, std::vector<float>(frames, 0.0f));
  for (auto& channel : audio) channel[0] = 1.0f;
  return audio;
}

TEST(ChorusFlanger, FlangerAnswersItsOwnDescriptor) {
  const auto flanger = create_builtin_plugin("flanger");
  EXPECT_EQ(flanger->descriptor().name, "Flanger");
  EXPECT_EQ(flanger->descriptor().params.size(), 5u);
  EXPECT_EQ(create_builtin_plugin("chorus")->descriptor().name, "Chorus");
}

TEST(ChorusFlanger, FlangerAtZeroDepthIsAFixedComb) {
  auto p = prepared("flanger", {{"depth", 0.0f}, {"feedback", 0.0f}, {"mix", 100.0f}, {"delay", 1.0f}});
  auto audio = impulse(256);
  p->process(audio, 256);
  // D = 48 samples from the new write index: the impulse comes out 47 frames later.
  for (std::size_t i = 0; i < 256; ++i) EXPECT_NEAR(audio[0][i], i == 47 ? 1.0f : 0.0f, 1e-5f) << i;  // 1 ms is 48.000004 samples in float
}

TEST(ChorusFlanger, SpreadSetsTheOddChannelsPhase) {
  for (const float spread : {0.0f, 100.0f}) {
    auto p = prepared("chorus", {{"spread", spread}, {"mix", 100.0f}, {"rate", 5.0f}}, 2);
    Audio audio(2, std::vector<float>(48000));
    for (auto& channel : audio)
      for (std::size_t i = 0; i < channel.size(); ++i) channel[i] = std::sin(0.05f * static_cast<float>(i));
    p->process(audio, 48000);
    EXPECT_EQ(audio[0] == audio[1], spread == 0.0f) << spread;
  }
}

TEST(ModDelay, PlainDelayAndAlternatingEchoes) {
  auto p = prepared("mod_delay", {{"time", 1.0f}, {"feedback", -99.0f}, {"mix", 100.0f}, {"lpf", 20000.0f}});
  auto audio = impulse(200);
  p->process(audio, 200);
  // 48 samples exactly (the read precedes the write); the loop's low-pass softens each echo.
  EXPECT_NEAR(audio[0][47], 0.0f, 1e-5f);
  EXPECT_GT(audio[0][48], 0.5f);
  EXPECT_LT(audio[0][96], -0.2f) << "negative feedback flips each echo";
  EXPECT_GT(audio[0][144], 0.1f);
}

TEST(ModulationTails, RepeatCountsAndFloors) {
  struct Case {
    const char* id;
    std::initializer_list<std::pair<const char*, float>> values;
    std::size_t tail;
  };
  const Case cases[] = {
      {"chorus", {{"delay", 12.0f}, {"depth", 0.0f}}, 9600},  // the 200 ms floor
      {"mod_delay", {{"feedback", 0.0f}, {"time", 250.0f}}, 12000},
      {"mod_delay", {{"feedback", 99.0f}, {"time", 10.0f}}, 240480},
      {"phaser", {}, 4800},
  };
  for (const auto& c : cases) EXPECT_NEAR(static_cast<double>(prepared(c.id, c.values)->tail()), c.tail, 2.0) << c.id;
}

TEST(Phaser, TwelveStagesAtHighFeedbackStayFinite) {
  auto p = prepared("phaser", {{"stages", 4.0f}, {"feedback", 95.0f}, {"depth", 100.0f}, {"center", 4000.0f}});
  Audio audio(1, std::vector<float>(96000));
  for (std::size_t i = 0; i < audio[0].size(); ++i) audio[0][i] = (i % 100 < 50) ? 1.0f : -1.0f;
  p->process(audio, 96000);
  for (float v : audio[0]) ASSERT_TRUE(std::isfinite(v));
}

}  // namespace
}  // namespace tessaphon::dsp

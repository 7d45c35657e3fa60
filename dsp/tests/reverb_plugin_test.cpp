#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "tessaphon/dsp/plugins/plugin_factory.hpp"

namespace tessaphon::dsp {
namespace {

using Audio = std::vector<std::vector<float>>;

PluginBox prepared(const char* id, std::initializer_list<std::pair<const char*, float>> values, std::size_t channels = 2) {
  auto p = create_builtin_plugin(id);
  for (const auto& [param, v] : values) EXPECT_TRUE(p->set_param(param, v)) << param;
  p->prepare(1024, channels, 48000.0f);
  return p;
}

Audio impulse(std::size_t frames, std::size_t channels) {
  Audio audio(channels, std::vector<float>(frames, 0.0f));
  audio[0][0] = 1.0f;
  return audio;
}

std::size_t first_sound(const std::vector<float>& x) {
  std::size_t i = 0;
  while (i < x.size() && x[i] == 0.0f) ++i;
  return i;
}

TEST(Reverb, TailsAndDescriptors) {
  EXPECT_EQ(prepared("room_reverb", {})->tail(), 80160u);
  EXPECT_EQ(prepared("plate_reverb", {})->tail(), 161760u);
  EXPECT_EQ(create_builtin_plugin("plate_reverb")->descriptor().id, "plate_reverb");
  EXPECT_EQ(create_builtin_plugin("room_reverb")->param("decay"), 1.2f);
}

TEST(Reverb, DryMixPassesTheInputExactly) {
  auto p = prepared("room_reverb", {{"mix", 0.0f}});
  auto audio = impulse(4800, 2);
  audio[1][100] = 0.5f;
  const Audio input = audio;
  p->process(audio, 4800);
  EXPECT_EQ(audio, input);
}

TEST(Reverb, WetSoundStartsAfterThePreDelayAndTheShortestLine) {
  auto p = prepared("room_reverb", {{"mix", 100.0f}, {"pre_delay", 0.0f}, {"diffusion", 0.0f}});
  auto audio = impulse(9600, 2);
  p->process(audio, 9600);
  // Diffusers as plain delays (4.71 + 3.59 + 12.73 + 9.31 ms) then the shortest line at size 50 %.
  const double diffusers = std::trunc(4.71 * 48) + std::trunc(3.59 * 48) + std::trunc(12.73 * 48) + std::trunc(9.31 * 48);
  const double shortest = 23.13 * (0.5 * 1.25 + 0.35) * 48;  // line 0 is not modulated
  const std::size_t start = first_sound(audio[0]);
  EXPECT_GE(static_cast<double>(start), diffusers + shortest - 2.0);
  EXPECT_LT(start, 9600u);

  auto delayed = prepared("room_reverb", {{"mix", 100.0f}, {"pre_delay", 1.0f}, {"diffusion", 0.0f}});
  auto later = impulse(9600, 2);
  delayed->process(later, 9600);
  EXPECT_EQ(first_sound(later[0]), start + 47) << "1 ms of pre-delay is 47 samples";
}

TEST(Reverb, MonoAndFourChannelSlots) {
  auto mono = prepared("plate_reverb", {{"mix", 100.0f}}, 1);
  auto one = impulse(9600, 1);
  mono->process(one, 9600);
  EXPECT_LT(first_sound(one[0]), 9600u);

  auto quad = prepared("plate_reverb", {{"mix", 100.0f}}, 4);
  auto four = impulse(9600, 4);
  four[2][0] = 1.0f;  // channels 2 and 3 do not feed the network
  quad->process(four, 9600);
  EXPECT_EQ(four[0], four[2]);
  EXPECT_EQ(four[1], four[3]);
  EXPECT_NE(four[0], four[1]);
}

TEST(Reverb, ResetLeavesNoTail) {
  auto p = prepared("room_reverb", {{"mix", 100.0f}});
  auto loud = impulse(4800, 2);
  p->process(loud, 4800);
  p->reset();
  Audio silence(2, std::vector<float>(4800, 0.0f));
  p->process(silence, 4800);
  EXPECT_EQ(first_sound(silence[0]), 4800u);
  EXPECT_EQ(first_sound(silence[1]), 4800u);
}

TEST(Reverb, ImpulseDecaysAndStaysFiniteAtTheLongestDecay) {
  auto p = prepared("plate_reverb", {{"mix", 100.0f}, {"decay", 20.0f}, {"size", 0.0f}});
  auto audio = impulse(96000, 2);
  p->process(audio, 96000);
  for (float v : audio[0]) ASSERT_TRUE(std::isfinite(v));
  for (float v : audio[0]) ASSERT_LT(std::fabs(v), 1.0f);
}

}  // namespace
}  // namespace tessaphon::dsp

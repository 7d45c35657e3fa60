#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "tessaphon/dsp/plugins/plugin_factory.hpp"
#include "tone_measure.hpp"

namespace tessaphon::dsp {
namespace {

using Audio = std::vector<std::vector<float>>;

PluginBox prepared(const char* id, std::initializer_list<std::pair<const char*, float>> values, std::size_t channels = 2) {
  auto p = create_builtin_plugin(id);
  for (const auto& [param, v] : values) EXPECT_TRUE(p->set_param(param, v)) << param;
  p->prepare(1024, channels, 48000.0f);
  return p;
}

Audio ones(std::size_t frames) { return Audio(2, std::vector<float>(frames, 1.0f)); }

TEST(AutoPan, ManualPositionAtZeroWidthAndTheSineStart) {
  auto manual = prepared("auto_pan", {{"width", 0.0f}, {"manual", -100.0f}});
  auto audio = ones(64);
  manual->process(audio, 64);
  EXPECT_NEAR(audio[0][63], std::numbers::sqrt2_v<float>, 1e-5f);
  EXPECT_NEAR(audio[1][63], 0.0f, 1e-6f);

  auto sweep = prepared("auto_pan", {});
  auto start = ones(1);
  sweep->process(start, 1);
  EXPECT_NEAR(start[1][0], 0.0f, 1e-6f) << "the sine starts full left";
  auto mirrored = prepared("auto_pan", {{"path", 1.0f}});
  auto other = ones(1);
  mirrored->process(other, 1);
  EXPECT_NEAR(other[0][0], 0.0f, 1e-6f);
  EXPECT_NEAR(other[1][0], std::numbers::sqrt2_v<float>, 1e-5f);
}

TEST(AutoPan, SingleMakesOneSweepThenWaitsForPlay) {
  // 960 BPM and a sixteenth note: one cycle lasts 750 samples.
  auto p = prepared("auto_pan", {{"trigger", 1.0f}, {"rate", 960.0f}, {"duration", 0.0f}});
  auto audio = ones(3000);
  p->process(audio, 3000);
  EXPECT_GT(audio[1][375], 1.0f) << "half way through the sweep the sound is right";
  EXPECT_NEAR(audio[1][2999], 0.0f, 1e-6f) << "held back at the start";
  TransportInfo playing;
  playing.playing = true;
  p->set_transport(playing);
  auto again = ones(400);
  p->process(again, 400);
  EXPECT_GT(again[1][375], 1.0f) << "play starts another sweep";
}

TEST(AutoPan, BeatClockRepeatsEveryBar) {
  auto p = prepared("auto_pan", {{"trigger", 2.0f}, {"duration", 4.0f}, {"link_tempo", 1.0f}});
  auto at = [&](double beats, std::int64_t bar) {
    TransportInfo t;
    t.tempo = 120.0;
    t.playing = true;
    t.position_beats = beats;
    t.bar_start_beats = 4.0 * static_cast<double>(bar);
    t.bar_number = bar;
    p->set_transport(t);
    auto audio = ones(256);
    p->process(audio, 256);
    return audio[1][255];
  };
  const float first = at(1.5, 0);
  const float later = at(13.5, 3);
  EXPECT_NEAR(first, later, 1e-3f);  // the 2 ms pan glide has all but settled after 256 frames
  EXPECT_GT(std::fabs(at(3.0, 0) - first), 0.1f);
}

TEST(RingMod, RingModulationMovesATonesEnergyToSumAndDifference) {
  auto p = prepared("ring_mod", {{"frequency", 440.0f}}, 1);
  Audio audio(1, std::vector<float>(48000));
  for (std::size_t i = 0; i < audio[0].size(); ++i) audio[0][i] = std::sin(2.0f * std::numbers::pi_v<float> * 440.0f * i / 48000.0f);
  p->process(audio, 48000);
  EXPECT_LT(component(audio[0], 440.0, 0), 0.01);
  EXPECT_NEAR(component(audio[0], 880.0, 0), 0.5, 0.02);
}

TEST(RingMod, ResonatorTails) {
  const auto tail = [](float depth) {
    return prepared("ring_mod", {{"effect", 2.0f}, {"resonance", 95.0f}, {"frequency", 20.0f}, {"mod_depth", depth}})->tail();
  };
  EXPECT_NEAR(static_cast<double>(tail(0.0f)), 325612.0, 30.0);
  EXPECT_NEAR(static_cast<double>(tail(100.0f)), 4.0 * 325612.0, 120.0);
  EXPECT_EQ(prepared("ring_mod", {})->tail(), 0u);
  EXPECT_EQ(prepared("ring_mod", {{"effect", 1.0f}})->tail(), 100u);
}

}  // namespace
}  // namespace tessaphon::dsp

#include "tessaphon/dsp/offline/time_stretch.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "tessaphon/dsp/resample.hpp"
#include "tone_measure.hpp"

namespace tessaphon::dsp {
namespace {

using Channels = std::vector<std::vector<float>>;

std::vector<float> tone(double freq, std::size_t frames, double amp = 0.5) {
  std::vector<float> x(frames);
  for (std::size_t i = 0; i < frames; ++i)
    x[i] = static_cast<float>(amp * std::sin(2 * std::numbers::pi * freq * i / 48000.0));
  return x;
}

// The strongest frequency near `around` in 1 Hz steps, from the middle half of `x`.
double strongest(const std::vector<float>& x, double around) {
  const std::vector<float> middle(x.begin() + x.size() / 4, x.end() - x.size() / 4);
  double best = around, level = -1.0;
  for (double f = around * 0.8; f <= around * 1.25; f += 1.0) {
    const double c = component(middle, f, 0);
    if (c > level) {
      level = c;
      best = f;
    }
  }
  return best;
}

TEST(TimeStretch, LengthsAndRatioLimits) {
  struct Case {
    double ratio;
    std::size_t length;
  };
  const Case cases[] = {{2.0, 20000}, {0.5, 5000},       {20.0, 100000}, {0.01, 1000},
                        {NAN, 10000}, {INFINITY, 10000}, {1.0, 10000}};
  const Channels in = {tone(440, 10000), tone(220, 6000)};
  for (const Case c : cases) {
    const auto out = time_stretch(in, c.ratio, 48000.0f);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].size(), c.length) << c.ratio;
    EXPECT_EQ(out[1].size(), c.length) << c.ratio;
  }
  const auto same = time_stretch(in, 1.0, 48000.0f);
  EXPECT_EQ(same[0], in[0]);
  EXPECT_EQ(std::vector<float>(same[1].begin(), same[1].begin() + 6000), in[1]);
  EXPECT_EQ(same[1][9999], 0.0f) << "padded to the longest";
}

TEST(TimeStretch, KeepsThePitchOfATone) {
  for (const double ratio : {2.0, 0.6, 1.5}) {
    const auto out = time_stretch(Channels{tone(440, 24000)}, ratio, 48000.0f);
    EXPECT_NEAR(strongest(out[0], 440.0), 440.0, 2.0) << ratio;
    EXPECT_NEAR(component(out[0], 440.0, out[0].size() / 4), 0.5, 0.08)
        << ratio << ": the level holds";
  }
}

TEST(TimeStretch, SilenceStaysSilentAndEmptyStaysEmpty) {
  const auto out = time_stretch(Channels{std::vector<float>(9000, 0.0f)}, 1.7, 48000.0f);
  for (const float x : out[0]) ASSERT_EQ(x, 0.0f);
  EXPECT_TRUE(time_stretch(Channels{{}}, 3.0, 48000.0f)[0].empty());
  EXPECT_TRUE(time_stretch(Channels{}, 3.0, 48000.0f).empty());
}

TEST(PitchShift, AnOctaveUpDoublesTheFrequencyAtTheSameLength) {
  const Channels in = {tone(440, 24000), tone(440, 20000)};
  const auto out = pitch_shift(in, 12.0f, 48000.0f);
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0].size(), 24000u);
  EXPECT_EQ(out[1].size(), 20000u) << "each channel keeps its own length";
  EXPECT_NEAR(strongest(out[0], 880.0), 880.0, 4.0);
  const auto down = pitch_shift(Channels{tone(880, 24000)}, -12.0f, 48000.0f);
  EXPECT_NEAR(strongest(down[0], 440.0), 440.0, 3.0);
}

TEST(PitchShift, TinyOrInvalidShiftsCopyAndExtremeOnesStayFinite) {
  const Channels in = {tone(440, 5000)};
  EXPECT_EQ(pitch_shift(in, 0.00005f, 48000.0f), in);
  EXPECT_EQ(pitch_shift(in, NAN, 48000.0f), in);
  const auto low = pitch_shift(in, -48.0f, 48000.0f);
  ASSERT_EQ(low[0].size(), 5000u);
  for (const float x : low[0]) ASSERT_TRUE(std::isfinite(x));
  EXPECT_EQ(pitch_shift(in, 200.0f, 48000.0f)[0].size(), 5000u);
  EXPECT_EQ(pitch_shift(Channels{{}}, 5.0f, 48000.0f), (Channels{{}}));
}

TEST(SpeedRamp, LengthsOfFitAndExtend) {
  const Channels in = {std::vector<float>(3000, 0.5f), std::vector<float>(1000, 0.5f)};
  struct Case {
    bool speed_up, extend;
    std::size_t length;
  };
  for (const Case c : {Case{false, false, 3000}, Case{true, false, 3000}, Case{false, true, 4500},
                       Case{true, true, 4500}}) {
    const auto out = speed_ramp(in, c.speed_up, c.extend, true);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].size(), c.length);
    EXPECT_EQ(out[1].size(), c.length) << "every channel gets the same length";
  }
  EXPECT_TRUE(speed_ramp(Channels{{}}, false, false, true)[0].empty());
}

// A ramp of the input index makes the read position visible in the output.
TEST(SpeedRamp, SlowingDownPlaysTheFirstTwoThirdsToAStandstill) {
  std::vector<float> index(30000);
  for (std::size_t i = 0; i < index.size(); ++i) index[i] = static_cast<float>(i);
  const auto plain = speed_ramp(Channels{index}, false, false, false);
  EXPECT_NEAR(plain[0][5000], 0.5 * (3 * (5000 / 30000.0) - std::pow(5000 / 30000.0, 3)) * 20000.0,
              0.5);
  EXPECT_NEAR(plain[0][1001] - plain[0][1000], 1.0, 0.01) << "normal speed at the start";
  EXPECT_NEAR(plain[0][29999], 20000.0, 1.0) << "two thirds in at the end";
  EXPECT_LT(plain[0][29999] - plain[0][29899], 1.0)
      << "nearly standing: under 1 input sample per 100";

  const auto faded = speed_ramp(Channels{std::vector<float>(30000, 0.5f)}, false, false, true);
  EXPECT_NEAR(faded[0][100], 0.5f, 0.01f);
  EXPECT_NEAR(faded[0][29999], 0.0f, 1e-3f) << "faded to silence";

  const auto extended = speed_ramp(Channels{index}, false, true, false);
  EXPECT_NEAR(extended[0][44999], 30000.0, 2.0) << "the whole clip";
}

TEST(SpeedRamp, SpeedingUpStartsFromAStopAThirdIn) {
  std::vector<float> index(30000);
  for (std::size_t i = 0; i < index.size(); ++i) index[i] = static_cast<float>(i);
  const auto plain = speed_ramp(Channels{index}, true, false, false);
  EXPECT_NEAR(plain[0][0], 10000.0, 0.5);
  EXPECT_LT(plain[0][100] - plain[0][0], 1.0) << "nearly standing at the start";
  EXPECT_NEAR(plain[0][29999] - plain[0][29899], 100.0, 1.0) << "normal speed at the end";
  const auto faded = speed_ramp(Channels{std::vector<float>(30000, 0.5f)}, true, false, true);
  EXPECT_EQ(faded[0][0], 0.0f);
  EXPECT_NEAR(faded[0][29999], 0.5f, 0.01f);
}

TEST(SpeedRamp, EdgesRepeatForTheLongestAndShortChannelsFallSilent) {
  const auto table = make_sinc_table(0.97);
  const std::vector<float> flat(100, 1.0f);
  std::vector<float> out(50);
  // Standing at the very start and at the very end: the edge sample repeats, no dip.
  SpeedRampShape at_start{1e12, 0.0, 0.0, false, false};
  speed_ramp_channel(flat, 99, at_start, table.half_width, table.values, out);
  EXPECT_NEAR(out[0], 1.0f, 1e-3f);
  SpeedRampShape at_end{1e12, 99.0, 0.0, false, false};
  speed_ramp_channel(flat, 99, at_end, table.half_width, table.values, out);
  EXPECT_NEAR(out[0], 1.0f, 1e-3f);
  // A channel of 40 samples in a process whose longest has 100: silent once far past its end.
  const std::vector<float> short_one(40, 1.0f);
  SpeedRampShape past{1e12, 90.0, 0.0, false, false};
  speed_ramp_channel(short_one, 99, past, table.half_width, table.values, out);
  EXPECT_EQ(out[0], 0.0f);
}

}  // namespace
}  // namespace tessaphon::dsp

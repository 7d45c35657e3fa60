#include "tessaphon/dsp/resample.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace tessaphon::dsp {
namespace {

std::vector<float> tone(double freq, double rate, std::size_t frames, double amp = 0.5) {
  std::vector<float> x(frames);
  for (std::size_t i = 0; i < frames; ++i)
    x[i] = static_cast<float>(amp * std::sin(2 * std::numbers::pi * freq * i / rate));
  return x;
}

TEST(Resample, LengthsFollowTheRateRatio) {
  struct Case {
    std::uint64_t frames;
    std::uint32_t from, to;
    std::uint64_t expected;
  };
  const Case cases[] = {
      {44100, 44100, 48000, 48000}, {48000, 48000, 44100, 44100},
      {3, 8000, 1024000, 384},      {1, 44100, 48000, 1},
      {0, 44100, 48000, 0},         {10, 0, 48000, 10},
      {1001, 48000, 24000, 501},    {3000000, 1000, 192000, kMaxOfflineLength},
  };
  for (const auto& c : cases) EXPECT_EQ(resampled_length(c.frames, c.from, c.to), c.expected);
}

TEST(Resample, EqualOrZeroRatesCopyEveryChannel) {
  const Channels in = {{1.0f, NAN, -2.0f}, {0.5f}};
  for (const auto& [from, to] : {std::pair{44100u, 44100u}, {0u, 48000u}, {48000u, 0u}}) {
    const auto out = resample_windowed_sinc(in, from, to);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[1], in[1]);
    EXPECT_EQ(out[0][0], 1.0f);
    EXPECT_TRUE(std::isnan(out[0][1]));
  }
}

TEST(Resample, TheKernelFitsTheRatio) {
  EXPECT_NEAR(resample_cutoff(0.5), 0.47, 1e-12);
  EXPECT_NEAR(make_sinc_table(0.47).half_width, 68.085, 1e-3);
  EXPECT_DOUBLE_EQ(resample_cutoff(48000.0 / 44100.0), 0.97);
  EXPECT_DOUBLE_EQ(resample_cutoff(0.001), 0.01);
  EXPECT_EQ(make_sinc_table(0.97).values.size(), 16893u);
  EXPECT_NEAR(bessel_i0(0.0), 1.0, 1e-15);
  EXPECT_NEAR(bessel_i0(9.0), 1093.588354511375, 1e-6);
}

TEST(Resample, ABankServesSmallFractionsAndTheDirectPathTheRest) {
  const SincTable table = make_sinc_table(0.97);
  const auto bank = plan_polyphase(44100, 48000, table);
  ASSERT_TRUE(bank.has_value());
  EXPECT_EQ(bank->up, 160u);
  EXPECT_EQ(bank->taps, 68u);
  EXPECT_TRUE(plan_polyphase(44100, 47999, table).has_value())
      << "the factor 7 leaves up = 6857, which fits";
  EXPECT_FALSE(plan_polyphase(44100, 96001, table).has_value())
      << "coprime rates would need 96001 phases";
}

TEST(Resample, BankAndDirectPathAgree) {
  const auto x = tone(1000.0, 44100.0, 2000);
  const double ratio = 47999.0 / 44100.0;
  const SincTable table = make_sinc_table(resample_cutoff(ratio));
  const auto bank = plan_polyphase(44100, 47999, table);
  ASSERT_TRUE(bank.has_value());
  const auto length = resampled_length(x.size(), 44100, 47999);
  const auto by_bank = resample_polyphase(*bank, x, length);
  const auto direct = resample_direct(x, length, table, ratio);
  ASSERT_EQ(by_bank.size(), direct.size());
  for (std::size_t i = 0; i < direct.size(); ++i) ASSERT_NEAR(by_bank[i], direct[i], 2e-3) << i;
}

TEST(Resample, ConstantsStayConstantOnBothPaths) {
  struct Case {
    std::uint32_t from, to;
  };
  const Case cases[] = {{44100, 48000}, {48000, 44100}, {44100, 47999},
                        {44100, 96001}, {48000, 24000}, {22050, 96000}};
  for (const Case c : cases) {
    const std::vector<float> dc(4000, 0.75f);
    const auto out = resample_windowed_sinc(Channels{dc}, c.from, c.to);
    const std::size_t n = out[0].size();
    ASSERT_EQ(n, resampled_length(4000, c.from, c.to));
    for (std::size_t i = n / 8; i < n - n / 8; ++i)
      ASSERT_NEAR(out[0][i], 0.75f, 1e-4) << c.from << "->" << c.to << " at " << i;
    EXPECT_LT(out[0][0], 0.99f * 0.75f)
        << "the edge is attenuated: samples beyond the ends count as zero";
  }
}

TEST(Resample, KeepsALowToneAndItsLevel) {
  const auto in = tone(441.0, 44100.0, 4410);
  const auto out = resample_windowed_sinc(Channels{in}, 44100, 48000);
  ASSERT_EQ(out[0].size(), 4800u);
  for (std::size_t i = 200; i < 4600; i += 37) {
    EXPECT_NEAR(out[0][i], 0.5 * std::sin(2 * std::numbers::pi * 441.0 * i / 48000.0), 2e-3) << i;
  }
}

TEST(Resample, DownsamplingRemovesWhatTheLowerRateCannotHold) {
  const auto in = tone(20000.0, 48000.0, 9600);
  const auto out = resample_windowed_sinc(Channels{in}, 48000, 24000);
  float peak = 0.0f;
  for (std::size_t i = 500; i < out[0].size() - 500; ++i)
    peak = std::max(peak, std::abs(out[0][i]));
  EXPECT_LT(peak, 0.005f);
}

TEST(Resample, ShortAndEmptyInputs) {
  const auto one = resample_windowed_sinc(Channels{{1.0f}, {}}, 24000, 96000);
  ASSERT_EQ(one[0].size(), 4u);
  EXPECT_NEAR(one[0][0], 0.97f, 0.01f) << "the kernel's peak";
  EXPECT_TRUE(one[1].empty());
  const auto stretched = resample_channels_to_length(Channels{{1.0f, 1.0f}, {}}, 6);
  EXPECT_EQ(stretched[0].size(), 6u);
  EXPECT_EQ(stretched[1], std::vector<float>(6, 0.0f));
}

}  // namespace
}  // namespace tessaphon::dsp

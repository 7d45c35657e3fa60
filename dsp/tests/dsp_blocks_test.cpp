#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "tessaphon/dsp/plugins/biquad.hpp"
#include "tessaphon/dsp/plugins/conversions.hpp"
#include "tessaphon/dsp/plugins/delay_line.hpp"
#include "tessaphon/dsp/plugins/param_store.hpp"

namespace tessaphon::dsp {
namespace {

TEST(ParamStore, SetsThroughTheClampAndRefusesUnknownIds) {
  ParamStore store = make_param_store(builtin_descriptor("compressor")->params);
  ASSERT_EQ(store.values.size(), 11u);
  EXPECT_EQ(store.values[0], -20.0f);

  auto r = set_param_value(store, "threshold", NAN);
  EXPECT_TRUE(r.found);
  EXPECT_EQ(r.index, 0u);
  EXPECT_EQ(store.values[0], -20.0f);
  r = set_param_value(store, "mix", 1e9f);
  EXPECT_EQ(r.index, 10u);
  EXPECT_EQ(store.values[10], 100.0f);

  const auto before = store.values;
  r = set_param_value(store, "mixx", 1.0f);
  EXPECT_FALSE(r.found);
  EXPECT_EQ(store.values, before);
  EXPECT_FALSE(stored_param_rt(store, "mix ").has_value());

  store.values.resize(3);  // a store shorter than its specs refuses the missing indices
  EXPECT_FALSE(set_param_value(store, "mix", 1.0f).found);
  EXPECT_FALSE(stored_param_rt(store, "mix").has_value());
  EXPECT_EQ(value_or_zero(store, 10), 0.0f);
}

TEST(Conversions, LevelsTimesAndRates) {
  EXPECT_EQ(db_to_gain(-144.0f), 0.0f);
  EXPECT_NEAR(db_to_gain(-143.9f), 6.4e-8f, 1e-9f);
  EXPECT_EQ(db_to_gain(300.0f), db_to_gain(200.0f));
  EXPECT_EQ(db_to_gain(NAN), 0.0f);
  EXPECT_EQ(db_to_gain(0.0f), 1.0f);
  EXPECT_EQ(gain_to_db(NAN), -144.0f);
  EXPECT_EQ(gain_to_db(INFINITY), std::numeric_limits<float>::max());
  EXPECT_EQ(gain_to_db(0.0f), -144.0f);
  EXPECT_NEAR(gain_to_db(-0.5f), -6.0206f, 1e-4f);

  EXPECT_EQ(time_constant_coeff(0.0f, 48000.0f), 0.0f);
  EXPECT_EQ(time_constant_coeff(0.02f, 48000.0f), std::exp(-1.0f / 960.0f));
  EXPECT_EQ(time_constant_coeff(NAN, 48000.0f), 0.0f);
  EXPECT_EQ(time_constant_coeff(-1.0f, 48000.0f), 0.0f);

  struct Case {
    float in, out;
  };
  for (const Case c : {Case{NAN, 48000}, Case{999, 48000}, Case{-INFINITY, 48000}, Case{1000, 1000}, Case{2e6f, 1536000},
                       Case{44100, 44100}, Case{INFINITY, 48000}})
    EXPECT_EQ(sanitize_rate(c.in), c.out) << c.in;

  EXPECT_EQ(flush(1e-26f), 0.0f);
  EXPECT_EQ(flush(-1e-25f), 0.0f);
  EXPECT_EQ(flush(INFINITY), 0.0f);
  EXPECT_EQ(flush(NAN), 0.0f);
  EXPECT_EQ(flush(-2e-25f), -2e-25f);
}

TEST(ParamSmoother, GlidesAndLandsExactly) {
  ParamSmoother s{0.0f, 1.0f, 0.5f};
  smoother_step_rt(s);
  EXPECT_EQ(s.current, 0.5f);
  for (int i = 0; i < 40; ++i) smoother_step_rt(s);
  EXPECT_EQ(s.current, 1.0f);
  // A slow glide whose steps round to nothing short of the tolerance still lands.
  ParamSmoother slow{1.0f, -1.0f, time_constant_coeff(0.01f, 48000.0f)};
  for (int i = 0; i < 20000; ++i) smoother_step_rt(slow);
  EXPECT_EQ(slow.current, -1.0f);
  ParamSmoother instant{0.25f, 1.0f, 0.0f};
  smoother_step_rt(instant);
  EXPECT_EQ(instant.current, 1.0f);
  ParamSmoother kept{0.25f, 1.0f, 0.0f};
  set_target_if_finite(kept, NAN);
  EXPECT_EQ(kept.target, 1.0f);
}

TEST(DesignBiquad, HoldsItsInputsInRange) {
  const auto peak = [](float freq, float q, float gain, float rate) {
    return design_biquad(FilterKind::Peak, freq, q, gain, rate);
  };
  EXPECT_EQ(peak(1000, 1, 6, 500), peak(1000, 1, 6, 48000));
  EXPECT_EQ(peak(1000, 1, 6, NAN), peak(1000, 1, 6, 48000));
  EXPECT_EQ(peak(1000, 1, 6, 3e6f), peak(1000, 1, 6, 1536000));
  EXPECT_EQ(peak(30000, 1, 6, 48000), peak(23520, 1, 6, 48000));
  EXPECT_EQ(peak(0, 1, 6, 48000), peak(1, 1, 6, 48000));
  EXPECT_EQ(peak(NAN, 1, 6, 48000), peak(1000, 1, 6, 48000));
  EXPECT_EQ(peak(1000, 0, 6, 48000), peak(1000, 0.025f, 6, 48000));
  EXPECT_EQ(peak(1000, NAN, 6, 48000), peak(1000, 0.70710678f, 6, 48000));
  EXPECT_EQ(peak(1000, 1, 60, 48000), peak(1000, 1, 48, 48000));
}

TEST(DesignBiquad, ZeroGainBellsAndShelvesAreTheIdentityAndCurvesAreSound) {
  for (FilterKind kind : {FilterKind::Peak, FilterKind::LowShelf, FilterKind::HighShelf}) {
    const BiquadCoeffs c = design_biquad(kind, 1234.0f, 0.8f, 0.0f, 48000.0f);
    for (float f : {20.0f, 1234.0f, 15000.0f}) EXPECT_NEAR(biquad_magnitude_db(c, f, 48000.0f), 0.0f, 1e-4f);
  }
  const BiquadCoeffs low = design_biquad(FilterKind::LowPass, 1.0f, 0.707f, 0.0f, 48000.0f);
  for (float v : {low.b0, low.b1, low.b2, low.a1, low.a2}) EXPECT_TRUE(std::isfinite(v));
  EXPECT_EQ(biquad_magnitude_db(BiquadCoeffs{}, 5000.0f, 48000.0f), 0.0f);
  const BiquadCoeffs notch = design_biquad(FilterKind::Notch, 1000.0f, 1.0f, 0.0f, 48000.0f);
  const float at_centre = biquad_magnitude_db(notch, 1000.0f, 48000.0f);
  EXPECT_LT(at_centre, -60.0f);
  EXPECT_GE(at_centre, -300.0f);
  const BiquadCoeffs bell = design_biquad(FilterKind::Peak, 1000.0f, 1.0f, 12.0f, 48000.0f);
  EXPECT_NEAR(biquad_magnitude_db(bell, 1000.0f, 48000.0f), 12.0f, 1e-3f);
  const BiquadCoeffs one_pole = design_biquad(FilterKind::OnePoleHighPass, 1000.0f, 0.0f, 0.0f, 48000.0f);
  EXPECT_NEAR(biquad_magnitude_db(one_pole, 1000.0f, 48000.0f), -3.01f, 0.02f);
  EXPECT_NEAR(biquad_magnitude_db(one_pole, 24000.0f, 48000.0f), 0.0f, 1e-4f);
}

TEST(DesignCutFilter, BuildsEachSlope) {
  auto slope_db = [](int slope) {
    const auto s = design_cut_filter(slope, 1, 1000.0f, 48000.0f);
    return biquad_magnitude_db(s[0], 125.0f, 48000.0f) + biquad_magnitude_db(s[1], 125.0f, 48000.0f);
  };
  EXPECT_EQ(design_cut_filter(0, 1, 1000.0f, 48000.0f)[1], BiquadCoeffs{});
  EXPECT_EQ(design_cut_filter(1, 1, 1000.0f, 48000.0f)[1], BiquadCoeffs{});
  EXPECT_EQ(design_cut_filter(7, 0, 1000.0f, 48000.0f), design_cut_filter(1, 0, 1000.0f, 48000.0f));
  // Three octaves below the corner each slope has fallen by about its dB per octave times three.
  EXPECT_NEAR(slope_db(0), -18.0f, 1.0f);
  EXPECT_NEAR(slope_db(1), -36.0f, 1.0f);
  EXPECT_NEAR(slope_db(2), -54.0f, 1.0f);
  EXPECT_NEAR(slope_db(3), -72.0f, 1.0f);
}

TEST(BiquadStep, ANanInputClearsTheSection) {
  BiquadSection s{design_biquad(FilterKind::LowPass, 1000.0f, 0.7f, 0.0f, 48000.0f)};
  biquad_step_rt(s, 1.0f);
  EXPECT_NE(s.s1, 0.0f);
  EXPECT_EQ(biquad_step_rt(s, NAN), 0.0f);
  EXPECT_EQ(s.s1, 0.0f);
  EXPECT_EQ(s.s2, 0.0f);
  BiquadSection fresh{s.coeffs};
  EXPECT_EQ(biquad_step_rt(s, 0.5f), biquad_step_rt(fresh, 0.5f));
}

TEST(DelayLines, PowerOfTwoLengths) {
  struct Case {
    std::uint64_t delay;
    std::size_t length;
  };
  for (const Case c : {Case{0, 4}, Case{4, 8}, Case{1000, 1024}, Case{67108860, 67108864},
                       Case{std::numeric_limits<std::uint64_t>::max(), 67108864}}) {
    const auto lines = delay_lines_new(1, c.delay);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].buffer.size(), c.length) << c.delay;
    EXPECT_EQ(lines[0].mask, c.length - 1);
    EXPECT_EQ(lines[0].write_pos, 0u);
  }
  struct FloatCase {
    float delay;
    std::size_t length;
  };
  for (const FloatCase c : {FloatCase{0.9f, 16}, FloatCase{4.5f, 16}, FloatCase{1012.7f, 1024}, FloatCase{-3.0f, 16},
                            FloatCase{NAN, 16}, FloatCase{1e12f, 67108864}, FloatCase{INFINITY, 16}})
    EXPECT_EQ(delay_lines_new_f32(1, c.delay)[0].buffer.size(), c.length) << c.delay;
  EXPECT_TRUE(delay_lines_new(0, 100).empty());
  EXPECT_EQ(delay_lines_new(3, 100).size(), 3u);
}

TEST(SanitizedChannels, ReplacesNonFiniteSamplesAndKeepsTheRestBitForBit) {
  const std::vector<std::vector<float>> set = {{1.0f, NAN, -INFINITY, -0.0f, 2.5f}, {}, {3.0f}, {4.0f}};
  const auto copy = sanitized_channels(set, 2);
  ASSERT_EQ(copy.size(), 2u);
  EXPECT_EQ(copy[0], (std::vector<float>{1.0f, 0.0f, 0.0f, -0.0f, 2.5f}));
  EXPECT_TRUE(std::signbit(copy[0][3]));
  EXPECT_TRUE(copy[1].empty());
  EXPECT_EQ(sanitized_channels(set, 6).size(), 4u);
  EXPECT_TRUE(sanitized_channels(set, 0).empty());
}

}  // namespace
}  // namespace tessaphon::dsp

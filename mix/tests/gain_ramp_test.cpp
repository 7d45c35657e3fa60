#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "tessaphon/mix/gain_ramp.hpp"
#include "tessaphon/mix/meter_record.hpp"

namespace tessaphon::mix {
namespace {

std::vector<std::vector<float>> ones(std::size_t channels, std::size_t n) {
  return std::vector<std::vector<float>>(channels, std::vector<float>(n, 1.0f));
}

TEST(FaderGain, StaticTermsTable) {
  struct Case {
    float volume;
    float trim;
    float expected;
  };
  for (const Case c : {Case{0.0f, 0.0f, 1.0f}, Case{-144.0f, 0.0f, 0.0f}, Case{-200.0f, 0.0f, 0.0f},
                       Case{6.0f, 10.0f, 3.9810717f},  // the 12 dB ceiling
                       Case{std::numeric_limits<float>::quiet_NaN(), 0.0f, 0.0f}}) {
    auto b = ones(2, 64);
    const GainTerm terms[] = {{false, c.volume, nullptr}, {false, c.trim, nullptr}};
    apply_fader_gain(terms, 0, 64, b, 12.0f);
    EXPECT_FLOAT_EQ(b[1][63], c.expected) << c.volume << " " << c.trim;
  }
}

TEST(FaderGain, RampsArePiecesSplitAtBreakpoints) {
  tssn::AutomationLane lane{tssn::AutoParam{}, {{100, -6.0f}, {300, 0.0f}}, true};
  const GainTerm term{true, 0.0f, &lane};
  auto b = ones(1, 512);
  apply_fader_gain(std::span<const GainTerm>(&term, 1), 0, 512, b, 12.0f);
  const float minus6 = std::pow(10.0f, -6.0f / 20.0f);
  EXPECT_FLOAT_EQ(b[0][0], minus6);
  EXPECT_FLOAT_EQ(b[0][100], minus6);  // the breakpoint sample takes the breakpoint's value
  EXPECT_GT(b[0][101], minus6);
  EXPECT_FLOAT_EQ(b[0][300], 1.0f);
  EXPECT_FLOAT_EQ(b[0][511], 1.0f);
  for (std::size_t i = 101; i < 300; ++i) ASSERT_LE(b[0][i], b[0][i + 1]);
}

TEST(FaderGain, CopyLeavesTheSourceAlone) {
  const auto src = ones(2, 32);
  auto dst = std::vector<std::vector<float>>(2, std::vector<float>(32, 0.0f));
  const GainTerm term{false, -6.0f, nullptr};
  copy_with_fader_gain(std::span<const GainTerm>(&term, 1), 0, 32, src, std::numeric_limits<float>::infinity(), dst);
  EXPECT_EQ(src[0][5], 1.0f);
  EXPECT_FLOAT_EQ(dst[1][31], std::pow(10.0f, -6.0f / 20.0f));
}

TEST(DbRamp, NanSilencesAndEndsAreExact) {
  std::vector<float> s(10, 1.0f);
  apply_db_ramp(s, std::numeric_limits<float>::quiet_NaN(), 0.0f, 12.0f);
  EXPECT_EQ(s, std::vector<float>(10, 0.0f));
  s.assign(10, 1.0f);
  apply_db_ramp(s, -20.0f, 0.0f, 12.0f);
  EXPECT_FLOAT_EQ(s[0], 0.1f);
  EXPECT_EQ(s[9], 1.0f);
  s.assign(10, 1.0f);
  apply_db_ramp(s, -2000.0f, 0.0f, 12.0f);
  EXPECT_EQ(s[0], 0.0f);
  EXPECT_EQ(s[9], 1.0f);
}

TEST(MeterRecord, FillAndMergeTable) {
  MeterRecord r;
  std::vector<std::vector<float>> b{{0.5f, -0.75f, std::numeric_limits<float>::quiet_NaN()}, {0.25f, 0.1f, 0.0f}};
  fill_meter_record(r, b, 3, 2.5f);
  EXPECT_EQ(r.peaks, (std::vector<float>{0.75f, 0.25f}));
  EXPECT_EQ(r.left, 0.75f);
  EXPECT_EQ(r.right, 0.25f);
  EXPECT_EQ(r.meter_value, 2.5f);
  MeterRecord mono;
  fill_meter_record(mono, std::vector<std::vector<float>>{{0.3f}}, 1, 0.0f);
  EXPECT_EQ(mono.right, 0.3f);

  MeterRecord acc = r;
  MeterRecord newer = r;
  newer.peaks = {std::numeric_limits<float>::quiet_NaN(), 0.9f};
  newer.fault_count = 3;
  merge_meter_record(acc, newer);
  EXPECT_EQ(acc.peaks, (std::vector<float>{0.75f, 0.9f}));
  EXPECT_EQ(acc.fault_count, 3u);
  merge_meter_record(acc, mono);
  EXPECT_EQ(acc.peaks, mono.peaks);
}

}  // namespace
}  // namespace tessaphon::mix

#include <gtest/gtest.h>

#include <cmath>

#include "tessaphon/mix/click.hpp"
#include "tessaphon/mix/transport_info.hpp"
#include "tessaphon/time/tempo_map.hpp"

namespace tessaphon::mix {
namespace {

TEST(TransportInfo, TempoBarAndSignatureTable) {
  auto s = tssn::new_session();  // 120 BPM, 4/4 at tick 0, 48 kHz
  struct Case {
    std::int64_t position;
    double beats;
    std::int64_t bar;
    double bar_start;
  };
  for (const Case c : {Case{0, 0.0, 0, 0.0}, Case{48000, 2.0, 0, 0.0}, Case{96000, 4.0, 1, 4.0}}) {
    const auto info = build_transport_info(s, c.position, true, false);
    EXPECT_DOUBLE_EQ(info.position_beats, c.beats) << c.position;
    EXPECT_EQ(info.bar_number, c.bar) << c.position;
    EXPECT_DOUBLE_EQ(info.bar_start_beats, c.bar_start) << c.position;
    EXPECT_EQ(info.tempo, 120.0);
  }
  EXPECT_DOUBLE_EQ(build_transport_info(s, 48000, false, false).position_seconds, 1.0);
  ASSERT_TRUE(time::set_meter_at(s.tempo, 7680, 3, 4).has_value());
  const auto later = build_transport_info(s, time::tick_to_samples(s.tempo, 10560, 48000), true, true);
  EXPECT_DOUBLE_EQ(later.bar_start_beats, 11.0);
  EXPECT_EQ(later.time_signature_numerator, 3u);
  EXPECT_TRUE(later.recording);
}

std::vector<std::size_t> click_starts(const tssn::Session& s, std::int64_t from, std::size_t cycles, std::vector<float>* peaks) {
  std::vector<std::size_t> starts;
  std::vector<std::vector<float>> all(1);
  for (std::size_t k = 0; k < cycles; ++k) {
    std::vector<std::vector<float>> b(1, std::vector<float>(512, 0.0f));
    mix_click(s, from + static_cast<std::int64_t>(k * 512), 512, b);
    all[0].insert(all[0].end(), b[0].begin(), b[0].end());
  }
  for (std::size_t i = 0; i < all[0].size(); ++i) {
    const bool silent_before = i == 0 || all[0][i - 1] == 0.0f;
    if (i + 1 < all[0].size() && all[0][i] == 0.0f && all[0][i + 1] != 0.0f && silent_before) {
      starts.push_back(i);
      if (peaks != nullptr) {
        float p = 0.0f;
        for (std::size_t j = i; j < std::min(all[0].size(), i + 1440); ++j) p = std::max(p, std::fabs(all[0][j]));
        peaks->push_back(p);
      }
    }
  }
  return starts;
}

TEST(Click, BeatsEveryQuarterWithTheBarAccented) {
  auto s = tssn::new_session();
  std::vector<float> peaks;
  const auto starts = click_starts(s, 0, 400, &peaks);  // 204,800 samples: beats 0 .. 8
  ASSERT_GE(starts.size(), 8u);
  for (std::size_t k = 0; k < 8; ++k) EXPECT_EQ(starts[k], k * 24000) << k;
  EXPECT_GT(peaks[0], peaks[1] * 1.1f);
  EXPECT_GT(peaks[4], peaks[3] * 1.1f);
}

TEST(Click, WithoutMeterEventsCountsFourFourFromTickZero) {
  auto s = tssn::new_session();
  s.tempo.meters = time::MeterList{};
  std::vector<float> peaks;
  const auto starts = click_starts(s, 0, 400, &peaks);
  ASSERT_GE(starts.size(), 8u);
  for (std::size_t k = 0; k < 8; ++k) EXPECT_EQ(starts[k], k * 24000) << k;
  EXPECT_GT(peaks[0], peaks[1] * 1.1f);
  EXPECT_GT(peaks[4], peaks[2] * 1.1f);
  EXPECT_NEAR(peaks[1], peaks[2], 1e-3f);
}

TEST(Click, AClickBegunInThePreviousCycleFinishes) {
  auto s = tssn::new_session();
  std::vector<std::vector<float>> whole(1, std::vector<float>(3000, 0.0f));
  mix_click(s, 23000, 3000, whole);
  std::vector<std::vector<float>> tail(1, std::vector<float>(512, 0.0f));
  mix_click(s, 25000, 512, tail);
  for (std::size_t i = 0; i < 440; ++i) ASSERT_EQ(tail[0][i], whole[0][2000 + i]) << i;
  EXPECT_EQ(tail[0][440], 0.0f);
}

}  // namespace
}  // namespace tessaphon::mix

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "tessaphon/mix/channel_matrix.hpp"

namespace tessaphon::mix {
namespace {

using tssn::ChannelVariant;

tssn::ChannelFormat f(ChannelVariant v, std::uint8_t order = 0) { return {v, order}; }

TEST(ChannelMatrix, MonoPanLawTable) {
  struct Case {
    float pan;
    float left;
    float right;
  };
  for (const Case c : {Case{-1.0f, 1.0f, 0.0f}, Case{0.0f, 0.70794576f, 0.70794576f}, Case{1.0f, 0.0f, 1.0f},
                       Case{-5.0f, 1.0f, 0.0f}, Case{std::numeric_limits<float>::quiet_NaN(), 0.70794576f, 0.70794576f}}) {
    const auto g = mono_pan_gains(c.pan);
    EXPECT_NEAR(g.left, c.left, 1e-6f) << c.pan;
    EXPECT_NEAR(g.right, c.right, 1e-6f) << c.pan;
  }
  EXPECT_EQ(mono_pan_gains(-1.0f).left, 1.0f);
  EXPECT_EQ(mono_pan_gains(1.0f).right, 1.0f);
}

TEST(ChannelMatrix, StereoFoldDownTable) {
  // Row = source channel: (left, right) of each source layout into Stereo.
  struct Case {
    ChannelVariant source;
    std::uint64_t channels;
    std::vector<std::array<float, 2>> rows;
  };
  const float h = kSqrtHalf;
  const Case cases[] = {
      {ChannelVariant::Stereo, 2, {{1, 0}, {0, 1}}},
      {ChannelVariant::Surround51, 6, {{1, 0}, {0, 1}, {h, h}, {0, 0}, {h, 0}, {0, h}}},
      {ChannelVariant::Lcrs, 4, {{1, 0}, {0, 1}, {h, h}, {0.5f, 0.5f}}},
      {ChannelVariant::Surround71, 8, {{1, 0}, {0, 1}, {h, h}, {0, 0}, {h, 0}, {0, h}, {h, 0}, {0, h}}},
      // A layout tag that does not match the channel count.
      {ChannelVariant::Stereo, 3, {{1, 0}, {0, 1}, {h, h}}},
  };
  for (const auto& c : cases) {
    PanInput pan{-1.0f, 1.0f, {}};
    const auto m = build_channel_matrix(f(c.source), c.channels, f(ChannelVariant::Stereo), 2, pan);
    for (std::size_t r = 0; r < c.rows.size(); ++r) {
      EXPECT_FLOAT_EQ(m.at(r, 0), c.rows[r][0]) << static_cast<int>(c.source) << " row " << r;
      EXPECT_FLOAT_EQ(m.at(r, 1), c.rows[r][1]) << static_cast<int>(c.source) << " row " << r;
    }
  }
}

TEST(ChannelMatrix, MonoDestinationAveragesTheStereoFold) {
  const auto m = build_channel_matrix(f(ChannelVariant::Surround51), 6, f(ChannelVariant::Mono), 1, {});
  EXPECT_FLOAT_EQ(m.at(0, 0), 0.5f);
  EXPECT_FLOAT_EQ(m.at(2, 0), kSqrtHalf);
  EXPECT_EQ(m.at(3, 0), 0.0f);
  EXPECT_EQ(m.at(0, 1), 0.0f);
}

TEST(ChannelMatrix, IdentityOnlyForEqualWideLayouts) {
  const auto same = build_channel_matrix(f(ChannelVariant::Surround51), 6, f(ChannelVariant::Surround51), 6, {});
  for (std::size_t r = 0; r < 6; ++r) {
    for (std::size_t c = 0; c < 6; ++c) EXPECT_EQ(same.at(r, c), r == c ? 1.0f : 0.0f);
  }
  const auto amb = build_channel_matrix(f(ChannelVariant::Ambisonics, 3), 16, f(ChannelVariant::Ambisonics, 1), 4, {});
  for (std::size_t r = 0; r < 16; ++r) {
    for (std::size_t c = 0; c < 4; ++c) EXPECT_EQ(amb.at(r, c), r == c ? 1.0f : 0.0f);
  }
}

TEST(ChannelMatrix, SevenOneIntoFiveOnePairPansTheRearAndSides) {
  const auto m = build_channel_matrix(f(ChannelVariant::Surround71), 8, f(ChannelVariant::Surround51), 6, {});
  for (std::size_t r = 0; r < 4; ++r) EXPECT_EQ(m.at(r, r), 1.0f) << r;  // L R C LFE copied
  // Side left (-90) lies between front left (-30) and left surround (-110); rear left (-150) between
  // the two surrounds across the back, nearer the left one. Both keep their power.
  EXPECT_GT(m.at(6, 0), 0.0f);
  EXPECT_GT(m.at(6, 4), m.at(6, 0));
  EXPECT_EQ(m.at(6, 5), 0.0f);
  EXPECT_GT(m.at(4, 4), m.at(4, 5));
  EXPECT_EQ(m.at(4, 0), 0.0f);
  for (const std::size_t row : {4u, 6u}) {
    EXPECT_EQ(m.at(row, 1), 0.0f) << row;
    float power = 0.0f;
    for (std::size_t c = 0; c < 6; ++c) power += m.at(row, c) * m.at(row, c);
    EXPECT_NEAR(power, 1.0f, 1e-4f) << row;
  }
}

TEST(ChannelMatrix, AmbisonicConversions) {
  const auto decode = build_channel_matrix(f(ChannelVariant::Ambisonics, 1), 4, f(ChannelVariant::Atmos714), 12, {});
  EXPECT_FLOAT_EQ(decode.at(0, 0), 1.0f / 11.0f);
  for (std::size_t r = 0; r < 4; ++r) EXPECT_EQ(decode.at(r, 3), 0.0f);  // LFE silent
  PanInput right{0.0f, 0.0f, tssn::SurroundPan{1.0f, 0.0f, 0.0f, 0.0f, 100.0f, -144.0f}};
  const auto encode = build_channel_matrix(f(ChannelVariant::Mono), 1, f(ChannelVariant::Ambisonics, 1), 4, right);
  EXPECT_NEAR(encode.at(0, 0), 1.0f, 1e-6f);
  EXPECT_NEAR(encode.at(0, 1), -1.0f, 1e-6f);
  EXPECT_NEAR(encode.at(0, 2), 0.0f, 1e-6f);
  EXPECT_NEAR(encode.at(0, 3), 0.0f, 1e-6f);
}

TEST(ChannelMatrix, MixKernelsAddGateAndRespectLengths) {
  ChannelMatrix m = identity_matrix(1);
  std::vector<std::vector<float>> src{std::vector<float>(8, 1.0f)};
  std::vector<std::vector<float>> dst{std::vector<float>(5, 0.5f)};
  mix_through_matrix(src, 0, 8, dst, 2.0f, m);
  EXPECT_EQ(dst[0], std::vector<float>(5, 2.5f));
  m.gains[0][0] = std::numeric_limits<float>::quiet_NaN();
  mix_through_matrix(src, 0, 1, dst, 1.0f, m);
  EXPECT_TRUE(std::isnan(dst[0][0]));

  tssn::AutomationLane mute{tssn::AutoParam{tssn::AutoParam::Kind::SendMute, 0, {}}, {{0, 0.0f}, {2, 0.5f}, {3, 0.4999f}}, true};
  std::vector<std::vector<float>> gated{std::vector<float>(5, 0.0f)};
  LaneCursor cursor = lane_cursor(mute, 0);
  mix_through_matrix_gated(src, 5, gated, identity_matrix(1), 1.0f, 0, 0, cursor);
  EXPECT_EQ(gated[0], (std::vector<float>{1, 1, 0, 1, 1}));

  tssn::AutomationLane pan{tssn::AutoParam{tssn::AutoParam::Kind::SendPan, 0, {}}, {{0, -1.0f}, {4, 1.0f}}, true};
  std::vector<std::vector<float>> lr(2, std::vector<float>(5, 0.0f));
  LaneCursor pc = lane_cursor(pan, 0);
  pan_mono_to_stereo(src[0], 5, lr, 1.0f, 0, 0, pc, nullptr);
  EXPECT_EQ(lr[0][0], 1.0f);
  EXPECT_NEAR(lr[0][2], 0.70794576f, 1e-6f);
  EXPECT_EQ(lr[1][4], 1.0f);
}

}  // namespace
}  // namespace tessaphon::mix

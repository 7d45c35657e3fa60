#include "tessaphon/dsp/plugins/surround_pan.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>
#include <vector>

namespace tessaphon::dsp {
namespace {

const std::vector<SpeakerPosition> kStereo = {{-30, 0, false}, {30, 0, false}};
const std::vector<SpeakerPosition> kFiveOne = {{-30, 0, false}, {30, 0, false}, {0, 0, false},
                                               {0, 0, true},    {-110, 0, false}, {110, 0, false}};
const std::vector<SpeakerPosition> kQuad = {{-45, 0, false}, {45, 0, false}, {-135, 0, false}, {135, 0, false}};
const std::vector<SpeakerPosition> kWithHeight = {{-30, 0, false}, {30, 0, false}, {-45, 45, false}, {45, 45, false}};
const std::vector<SpeakerPosition> kHeightOnly = {{-45, 45, false}, {45, 45, false}};

std::vector<float> gains(const std::vector<SpeakerPosition>& layout, SurroundSource source, std::size_t size = 0) {
  std::vector<float> out(size ? size : layout.size(), -1.0f);
  surround_pan_gains(layout, source, out);
  return out;
}

float energy(const std::vector<float>& g) {
  return std::accumulate(g.begin(), g.end(), 0.0f, [](float sum, float v) { return sum + v * v; });
}

TEST(SurroundPan, StereoPoints) {
  const auto centre = gains(kStereo, {0, 1, 0, 0, 1});
  EXPECT_NEAR(centre[0], std::sqrt(0.5f), 1e-6f);
  EXPECT_NEAR(centre[1], std::sqrt(0.5f), 1e-6f);
  const auto corner = gains(kStereo, {1, 1, 0, 0, 1});
  EXPECT_NEAR(corner[0], 0.0f, 1e-6f);
  EXPECT_NEAR(corner[1], 1.0f, 1e-6f);
  const auto ahead = gains(kStereo, {NAN, NAN, 0, 0, 1});
  EXPECT_EQ(ahead, centre) << "non-finite x and y mean straight ahead";
}

TEST(SurroundPan, FiveOneCornersAndTheLfe) {
  EXPECT_NEAR(warp_surround_azimuth(kFiveOne, -1, -1), -110.0f, 1e-4f);
  EXPECT_NEAR(warp_surround_azimuth(kFiveOne, 1, 1), 30.0f, 1e-4f);
  EXPECT_NEAR(warp_surround_azimuth(kFiveOne, 1, 0), 90.0f, 1e-4f);
  EXPECT_NEAR(warp_surround_azimuth({}, 1, 1), 45.0f, 1e-4f);
  const auto back_left = gains(kFiveOne, {-1, -1, 0, 0, 1});
  for (std::size_t k = 0; k < back_left.size(); ++k) EXPECT_NEAR(back_left[k], k == 4 ? 1.0f : 0.0f, 1e-6f) << k;
  for (float x : {-1.0f, 0.0f, 0.3f, 1.0f})
    for (float y : {-1.0f, 0.0f, 0.7f, 1.0f}) EXPECT_EQ(gains(kFiveOne, {x, y, 0, 0.5f, 0.5f})[3], 0.0f);
}

TEST(SurroundPan, ConstantPowerEverywhere) {
  for (const auto* layout : {&kStereo, &kFiveOne, &kQuad, &kWithHeight})
    for (float x : {-1.0f, -0.4f, 0.0f, 0.6f, 1.0f})
      for (float y : {-1.0f, 0.0f, 0.2f, 1.0f})
        for (float z : {0.0f, 0.5f, 1.0f})
          for (float center : {0.0f, 1.0f})
            EXPECT_NEAR(energy(gains(*layout, {x, y, z, 0.3f, center})), 1.0f, 1e-4f) << x << " " << y << " " << z;
}

TEST(SurroundPan, TheMiddleIsFullySpread) {
  const auto g = gains(kQuad, {0, 0, 0, 0, 1});
  for (float v : g) EXPECT_NEAR(v, 0.5f, 0.05f);
  EXPECT_NEAR(energy(g), 1.0f, 1e-5f);
}

TEST(SurroundPan, CentreRule) {
  const auto no_centre = gains(kFiveOne, {0, 1, 0, 0, 0});
  EXPECT_NEAR(no_centre[2], 0.0f, 1e-6f);
  EXPECT_NEAR(no_centre[0], std::sqrt(0.5f), 1e-6f);
  EXPECT_NEAR(no_centre[1], std::sqrt(0.5f), 1e-6f);
  EXPECT_EQ(gains(kQuad, {0, 1, 0, 0, 0}), gains(kQuad, {0, 1, 0, 0, 1}));
}

TEST(SurroundPan, HeightLayers) {
  EXPECT_EQ(gains(kFiveOne, {0.3f, 0.5f, 1.0f, 0, 1}), gains(kFiveOne, {0.3f, 0.5f, 0.0f, 0, 1}));
  const auto up = gains(kWithHeight, {0, 1, 1, 0, 1});
  EXPECT_NEAR(up[0] + up[1], 0.0f, 1e-6f);
  EXPECT_NEAR(up[2] * up[2] + up[3] * up[3], 1.0f, 1e-5f);
  const auto fallback = gains(kHeightOnly, {0, 1, 0, 0, 1});
  EXPECT_NEAR(energy(fallback), 1.0f, 1e-5f) << "the ear share falls back to the height layer";
}

TEST(PanBetweenSpeakers, OnASpeakerAndEqualAzimuths) {
  SpeakerEnergies e{};
  EXPECT_TRUE(pan_between_speakers(kFiveOne, 0, e, 110.0f, 1.0f));
  EXPECT_EQ(e[5], 1.0f);
  const std::vector<SpeakerPosition> twins = {{20, 0, false}, {20, 0, false}, {-60, 0, false}};
  SpeakerEnergies t{};
  pan_between_speakers(twins, 0, t, 20.0f, 1.0f);
  EXPECT_EQ(t[0], 1.0f);
  EXPECT_EQ(t[1], 0.0f);
  SpeakerEnergies none{};
  EXPECT_FALSE(pan_between_speakers(kStereo, 1, none, 0.0f, 1.0f));
  EXPECT_EQ(none, SpeakerEnergies{});
}

TEST(SurroundPan, OnlyTheFirstSixteenSpeakersAndTheBufferLength) {
  std::vector<SpeakerPosition> many;
  for (int i = 0; i < 20; ++i) many.push_back({-180.0f + 18.0f * i, 0, false});
  const auto g = gains(many, {0.2f, -0.7f, 0, 0, 1}, 20);
  for (std::size_t k = 16; k < 20; ++k) EXPECT_EQ(g[k], 0.0f);
  EXPECT_NEAR(energy(g), 1.0f, 1e-5f);
  const auto short_buffer = gains(kFiveOne, {-1, -1, 0, 0, 1}, 3);
  EXPECT_EQ(short_buffer.size(), 3u);
}

TEST(SurroundPositionForAzimuth, InvertsTheWarp) {
  struct Case {
    float azimuth, x, y;
  };
  for (const Case c : {Case{-30, -1, 1}, Case{110, 1, -1}, Case{0, 0, 1}, Case{90, 1, 0}}) {
    const SquarePoint p = surround_position_for_azimuth(kFiveOne, c.azimuth);
    EXPECT_NEAR(p.x, c.x, 1e-5f) << c.azimuth;
    EXPECT_NEAR(p.y, c.y, 1e-5f) << c.azimuth;
  }
  EXPECT_EQ(surround_position_for_azimuth(kFiveOne, 200.0f), surround_position_for_azimuth(kFiveOne, -160.0f));
}

}  // namespace
}  // namespace tessaphon::dsp

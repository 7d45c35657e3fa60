#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "tessaphon/ui_contract/runtime/input_samples.hpp"

namespace {

using namespace tessaphon::ui_contract;

InputSample sample(float level, float rotation = 0.0f) {
  InputSample s;
  s.kind = 0;
  s.level = level;
  s.rotation = rotation;
  return s;
}

TEST(InputSamples, ADrainKeepsOnlySamplesWithALevelAndRemembersTheLast) {
  SharedInputState state;
  state.queue = {sample(0.5f), sample(0.0f), sample(0.7f)};
  const InputSnapshot first = input_state_drain(state);
  ASSERT_EQ(first.samples.size(), 2u);
  EXPECT_FLOAT_EQ(first.samples[1].level, 0.7f);
  EXPECT_FLOAT_EQ(first.last_valid.level, 0.7f);
  EXPECT_FLOAT_EQ(first.current.level, 0.7f);  // the state had no current sample
  EXPECT_EQ(state.current.kind, 2u);           // and keeps none
  const InputSnapshot empty = input_state_drain(state);
  EXPECT_TRUE(empty.samples.empty());
  EXPECT_FLOAT_EQ(empty.last_valid.level, 0.7f);
  EXPECT_TRUE(input_state_peek(state).samples.empty());
}

TEST(InputSamples, SeedingCleansLevelsAndTilt) {
  InputSample d = sample(1.5f);
  d.tilt = {2.0f, -INFINITY};
  const InputSnapshot seeded = input_state_seed(d);
  EXPECT_FLOAT_EQ(seeded.current.level, 1.0f);
  EXPECT_FLOAT_EQ(seeded.current.tilt[0], std::numbers::pi_v<float> / 2);
  EXPECT_FLOAT_EQ(seeded.current.tilt[1], 0.0f);
  EXPECT_FLOAT_EQ(input_state_seed(sample(NAN)).current.level, 1.0f);
  EXPECT_FLOAT_EQ(input_state_seed(sample(-3.0f)).current.level, 0.0f);
}

TEST(InputSamples, RotationInterpolatesTheShortWayRound) {
  const float deg = std::numbers::pi_v<float> / 180.0f;
  InputSnapshot snapshot;
  snapshot.last_valid = sample(1.0f, 350 * deg);
  snapshot.samples = {sample(1.0f, 10 * deg)};
  // Two steps: the first lands halfway between the last valid sample and the drained one.
  const InputSample mid = input_sample_at(snapshot, 0, 2);
  EXPECT_NEAR(std::remainder(mid.rotation, 2 * std::numbers::pi_v<float>), 0.0f, 1e-4f);
}

}  // namespace

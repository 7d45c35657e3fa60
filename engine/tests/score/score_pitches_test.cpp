#include "tessaphon/engine/score/score_pitches.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace tessaphon::engine {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

PitchCounters counters(std::initializer_list<std::pair<int, std::uint32_t>> values) {
  PitchCounters c{};
  for (const auto& [pitch, count] : values) c[pitch] = count;
  return c;
}

TEST(ScorePitches, SoundingContinuingAndRemaining) {
  const auto c = counters({{64, 1}, {60, 2}, {127, 1}});
  EXPECT_THAT(sounding_pitches(c), ElementsAre(60, 64, 127));
  const SegmentEntry entries[] = {{3, 64}, {4, 127}};
  EXPECT_THAT(continuing_pitches(c, entries), ElementsAre(60));
  EXPECT_THAT(sounding_pitches(PitchCounters{}), IsEmpty());

  const auto a = counters({{60, 2}, {62, 1}, {64, 3}, {67, 1}});
  const auto b = counters({{60, 1}, {62, 1}, {64, 1}});
  const std::uint8_t listed[] = {67, 200, 62, 64, 60};
  EXPECT_THAT(pitches_with_remainder(listed, a, b, entries), ElementsAre(67, 60));
}

TEST(ScorePitches, TiesAcrossThePiecesOfASplitValue) {
  const std::uint8_t chord[] = {60, 64};
  const std::uint8_t onward[] = {64};
  const std::uint8_t in[] = {60};
  std::vector<std::vector<std::uint8_t>> starts, stops;
  for (std::size_t piece = 0; piece < 3; ++piece) {
    starts.push_back(tie_start_pitches(chord, piece, 3, onward));
    stops.push_back(tie_stop_pitches(chord, piece, in));
  }
  EXPECT_THAT(starts, ElementsAre(ElementsAre(60, 64), ElementsAre(60, 64), ElementsAre(64)));
  EXPECT_THAT(stops, ElementsAre(ElementsAre(60), ElementsAre(60, 64), ElementsAre(60, 64)));
  EXPECT_THAT(tie_start_pitches(chord, 0, 1, {}), IsEmpty());
}

}  // namespace
}  // namespace tessaphon::engine

#include <gtest/gtest.h>

#include <limits>

#include "tessaphon/time/frame_units.hpp"

namespace tessaphon::time {
namespace {

using Lines = std::vector<std::int64_t>;
constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();

TEST(FrameUnits, FeetAt24WithAndWithoutOffset) {
  const auto foot = FeetFramesStep::Foot;
  EXPECT_EQ(frames_at_rate(foot, 31999, 48000, FrameRate::Fps24, 0), 0);
  EXPECT_EQ(frames_at_rate(foot, 32000, 48000, FrameRate::Fps24, 0), 1);
  EXPECT_EQ(frames_at_rate(foot, -1, 48000, FrameRate::Fps24, 0), -1);
  EXPECT_EQ(frame_unit_start(foot, 1, 48000, FrameRate::Fps24, 0), 32000);
  EXPECT_EQ(frame_unit_start(foot, 1, 48000, FrameRate::Fps24, 8), 16000);
  EXPECT_EQ(frames_at_rate(foot, 15999, 48000, FrameRate::Fps24, 8), 0);
  EXPECT_EQ(frames_at_rate(foot, 16000, 48000, FrameRate::Fps24, 8), 1);
}

TEST(FrameUnits, UnitsOfOneFrameAt2997) {
  struct Case {
    FeetFramesStep unit;
    std::int64_t index, start;
  };
  // 1601.6 samples a frame at 48 kHz; each start is the first whole sample at or after it.
  const Case cases[] = {
      {FeetFramesStep::Frame, 1, 1602},         {FeetFramesStep::Frame, -1, -1601},
      {FeetFramesStep::QuarterFrame, 1, 401},   {FeetFramesStep::QuarterFrame, 4, 1602},
      {FeetFramesStep::SubFrame, 1, 17},        {FeetFramesStep::SubFrame, 100, 1602},
      {FeetFramesStep::Frame, 30000, 48048000},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(frame_unit_start(c.unit, c.index, 48000, FrameRate::Fps29_97, 0), c.start) << c.index;
    EXPECT_EQ(frames_at_rate(c.unit, c.start, 48000, FrameRate::Fps29_97, 0), c.index) << c.index;
    EXPECT_EQ(frames_at_rate(c.unit, c.start - 1, 48000, FrameRate::Fps29_97, 0), c.index - 1);
  }
}

TEST(FrameUnits, NextAndSnap) {
  const auto frame = FeetFramesStep::Frame;
  struct Case {
    std::int64_t at, snapped, next;
  };
  const Case cases[] = {
      {959, 0, 1920}, {960, 0, 1920},  // a tie goes to the earlier boundary
      {961, 1920, 1920}, {1920, 1920, 3840}, {-1, 0, 0}, {-960, -1920, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(snap_to_frame_unit(frame, c.at, 48000, FrameRate::Fps25, 0), c.snapped) << c.at;
    EXPECT_EQ(next_frame_unit(frame, c.at, 48000, FrameRate::Fps25, 0), c.next) << c.at;
  }
  EXPECT_EQ(next_frame_unit(frame, kMax, 48000, FrameRate::Fps25, 0), kMax);
}

TEST(FrameUnits, Boundaries) {
  const auto frame = FeetFramesStep::Frame;
  EXPECT_EQ(frame_unit_boundaries(frame, 1, 5761, 48000, FrameRate::Fps25, 0, 100),
            (Lines{1920, 3840, 5760}));
  EXPECT_EQ(frame_unit_boundaries(frame, 1, 5761, 48000, FrameRate::Fps25, 0, 2), (Lines{1920, 3840}));
  EXPECT_EQ(frame_unit_boundaries(frame, 0, 5761, 48000, FrameRate::Fps25, 0, 100),
            (Lines{0, 1920, 3840, 5760}));
  EXPECT_EQ(frame_unit_boundaries(frame, 5, 5, 48000, FrameRate::Fps25, 0, 100), Lines{});
  // The end of the timeline stops the walk instead of looping.
  EXPECT_EQ(frame_unit_boundaries(frame, kMax - 1, kMax, 48000, FrameRate::Fps25, 0, 100), Lines{});
}

TEST(FrameUnits, RateZeroCountsAsOneHertz) {
  const auto frame = FeetFramesStep::Frame;
  EXPECT_EQ(frames_at_rate(frame, 1, 0, FrameRate::Fps25, 0), 25);
  EXPECT_EQ(frame_unit_start(frame, 25, 0, FrameRate::Fps25, 0), 1);
  EXPECT_EQ(next_frame_unit(frame, 1, 0, FrameRate::Fps25, 0), 2);
  EXPECT_EQ(frame_unit_boundaries(frame, 0, 3, 0, FrameRate::Fps25, 0, 10), (Lines{0, 1, 2}));
}

}  // namespace
}  // namespace tessaphon::time

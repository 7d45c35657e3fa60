#include <gtest/gtest.h>

#include <limits>

#include "tessaphon/time/timecode.hpp"

namespace tessaphon::time {

void PrintTo(const TimecodeFields& t, std::ostream* os) {
  *os << (t.negative ? "-" : "") << t.hours << ":" << t.minutes << ":" << t.seconds << ":"
      << t.frames;
}

namespace {

constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();

TimecodeFields tc(std::int64_t h, std::int64_t m, std::int64_t s, std::int64_t f, bool neg = false) {
  return {h, m, s, f, neg};
}

TEST(Timecode, SamplesAndFramesAt2997) {
  const FrameRate fr = FrameRate::Fps29_97;
  struct Case {
    std::int64_t samples, frame;
  };
  const Case to_frames[] = {{1601, 0}, {1602, 1}, {0, 0}, {-1, -1}, {-1601, -1}, {-1602, -2}};
  for (const auto& c : to_frames) EXPECT_EQ(samples_to_frames(fr, c.samples, 48000), c.frame) << c.samples;
  EXPECT_EQ(frames_to_samples(fr, 1, 48000), 1602);  // 1601.6 rounded up
  EXPECT_EQ(frames_to_samples(fr, -1, 48000), -1601);
  EXPECT_EQ(frames_to_samples(fr, kMax, 48000), kMax);
  EXPECT_EQ(frames_to_samples(fr, kMin, 48000), kMin);
  // A frame count past the 64-bit range reads as 0, not as a saturated count.
  EXPECT_EQ(samples_to_frames(FrameRate::Fps120, kMax, 1), 0);
  EXPECT_EQ(samples_to_frames(fr, 12345, 0), 0);
  EXPECT_EQ(frames_to_samples(fr, 12345, 0), 0);
}

TEST(Timecode, FrameStartsRoundTripAtEveryRate) {
  for (std::uint8_t i = 0; i < kFrameRateCount; ++i) {
    const FrameRate fr = *frame_rate_from_index(i);
    for (std::uint32_t rate : {8000u, 44100u, 48000u, 192000u}) {
      for (std::int64_t f : {std::int64_t{-100001}, std::int64_t{-1}, std::int64_t{0},
                             std::int64_t{1}, std::int64_t{7}, std::int64_t{1799},
                             std::int64_t{1800}, std::int64_t{107892}, std::int64_t{1} << 40}) {
        const std::int64_t start = frames_to_samples(fr, f, rate);
        EXPECT_EQ(samples_to_frames(fr, start, rate), f) << frame_rate_name(fr) << " " << f;
        EXPECT_EQ(samples_to_frames(fr, start - 1, rate), f - 1) << frame_rate_name(fr) << " " << f;
      }
    }
  }
}

TEST(Timecode, FramesToTimecodeAndBack) {
  struct Case {
    FrameRate fr;
    std::int64_t frame;
    TimecodeFields fields;
  };
  const Case cases[] = {
      {FrameRate::Fps29_97Drop, 1799, tc(0, 0, 59, 29)},
      {FrameRate::Fps29_97Drop, 1800, tc(0, 1, 0, 2)},
      {FrameRate::Fps29_97Drop, 3597, tc(0, 1, 59, 29)},
      {FrameRate::Fps29_97Drop, 3598, tc(0, 2, 0, 2)},
      {FrameRate::Fps29_97Drop, 17981, tc(0, 9, 59, 29)},
      {FrameRate::Fps29_97Drop, 17982, tc(0, 10, 0, 0)},
      {FrameRate::Fps29_97Drop, 17983, tc(0, 10, 0, 1)},
      {FrameRate::Fps29_97Drop, 19782, tc(0, 11, 0, 2)},
      {FrameRate::Fps29_97Drop, 107892, tc(1, 0, 0, 0)},
      {FrameRate::Fps59_94Drop, 3599, tc(0, 0, 59, 59)},
      {FrameRate::Fps59_94Drop, 3600, tc(0, 1, 0, 4)},
      {FrameRate::Fps59_94Drop, 35964, tc(0, 10, 0, 0)},
      {FrameRate::Fps29_97, 1800, tc(0, 1, 0, 0)},
      {FrameRate::Fps29_97, 108000, tc(1, 0, 0, 0)},
      {FrameRate::Fps24, 24 * 3600 * 720, tc(720, 0, 0, 0)},  // hours are not wrapped
      {FrameRate::Fps25, -1, tc(0, 0, 0, 1, true)},
      {FrameRate::Fps29_97Drop, -1800, tc(0, 1, 0, 2, true)},
      {FrameRate::Fps120, 119, tc(0, 0, 0, 119)},
      {FrameRate::Fps23_976, 24, tc(0, 0, 1, 0)},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(frames_to_timecode(c.frame, c.fr), c.fields) << frame_rate_name(c.fr) << " " << c.frame;
    EXPECT_EQ(timecode_to_frames(c.fields, c.fr), c.frame) << frame_rate_name(c.fr) << " " << c.frame;
  }
  // Labels that do not exist and fields past their range go through the same arithmetic.
  EXPECT_EQ(timecode_to_frames(tc(0, 1, 0, 0), FrameRate::Fps29_97Drop), 1798);
  EXPECT_EQ(timecode_to_frames(tc(0, 0, 0, 30), FrameRate::Fps30), 30);
  EXPECT_EQ(timecode_to_frames(tc(0, 61, 0, 0), FrameRate::Fps25), 61 * 60 * 25);
  EXPECT_EQ(timecode_to_frames(tc(kMax, kMax, kMax, kMax), FrameRate::Fps25), kMax);
  EXPECT_EQ(timecode_to_frames(tc(kMax, 0, 0, 0, true), FrameRate::Fps29_97Drop), kMin);
  // Extremes do not overflow.
  EXPECT_EQ(timecode_to_frames(frames_to_timecode(kMin, FrameRate::Fps59_94Drop), FrameRate::Fps59_94Drop), kMin);
  EXPECT_EQ(timecode_to_frames(frames_to_timecode(kMax, FrameRate::Fps29_97Drop), FrameRate::Fps29_97Drop), kMax);
}

TEST(Timecode, DropFrameLabelsCountEveryFrameOnce) {
  for (FrameRate fr : {FrameRate::Fps29_97Drop, FrameRate::Fps59_94Drop}) {
    TimecodeFields prev = frames_to_timecode(0, fr);
    for (std::int64_t f = 1; f < 40000; ++f) {
      const TimecodeFields now = frames_to_timecode(f, fr);
      ASSERT_EQ(timecode_to_frames(now, fr), f) << frame_rate_name(fr) << " " << f;
      const bool later = std::tie(now.hours, now.minutes, now.seconds, now.frames) >
                         std::tie(prev.hours, prev.minutes, prev.seconds, prev.frames);
      ASSERT_TRUE(later) << frame_rate_name(fr) << " " << f;
      prev = now;
    }
  }
}

TEST(Timecode, TimecodeToSamples) {
  // One non-drop hour at 29.97 lasts 3603.6 seconds.
  EXPECT_EQ(timecode_to_samples(tc(1, 0, 0, 0), FrameRate::Fps29_97, 48000), 172972800);
  EXPECT_EQ(timecode_to_samples(tc(0, 1, 0, 2), FrameRate::Fps29_97Drop, 48000), 2882880);
}

}  // namespace
}  // namespace tessaphon::time

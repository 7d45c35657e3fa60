#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "tessaphon/time/counter.hpp"

namespace tessaphon::time {
namespace {

constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();

struct FormatCase {
  std::int64_t position;
  TimeFormat format;
  FrameRate fr;
  std::int64_t timecode_start, feet_frames_start;
  std::string text;
};

// 48 kHz, 120 BPM in 4/4.
TEST(Counter, FormatTime) {
  const TempoMapData map = default_tempo_map();
  using F = TimeFormat;
  using R = FrameRate;
  const FormatCase cases[] = {
      {0, F::BarsBeats, R::Fps25, 0, 0, "1| 1| 000"},
      {96000, F::BarsBeats, R::Fps25, 0, 0, "2| 1| 000"},
      {96000 + 24000 + 25 * 7, F::BarsBeats, R::Fps25, 999, 999, "2| 2| 007"},
      {-25, F::BarsBeats, R::Fps25, 0, 0, "0| 4| 959"},
      {90000, F::MinSecs, R::Fps25, 0, 0, "0:01.875"},
      {-48000, F::MinSecs, R::Fps25, 0, 0, "-0:01.000"},
      {3600 * 48000, F::MinSecs, R::Fps25, 0, 0, "60:00.000"},
      {47, F::MinSecs, R::Fps25, 0, 0, "0:00.000"},
      {kMin, F::MinSecs, R::Fps25, 0, 0, "-3202559735019:01.162"},
      {48000, F::Timecode, R::Fps25, 0, 0, "00:00:01:00"},
      {-1, F::Timecode, R::Fps25, 0, 0, "-00:00:00:01"},
      {2882880, F::Timecode, R::Fps29_97Drop, 0, 0, "00:01:00;02"},
      {2882879, F::Timecode, R::Fps29_97Drop, 0, 0, "00:00:59;29"},
      {0, F::Timecode, R::Fps29_97Drop, 2882880, 0, "00:01:00;02"},
      {std::int64_t{48000} * 3600 * 100, F::Timecode, R::Fps120, 0, 0, "100:00:00:00"},
      {47600, F::Timecode, R::Fps120, 0, 0, "00:00:00:119"},
      {32000, F::FeetFrames, R::Fps24, 0, 0, "1+00"},
      {2000, F::FeetFrames, R::Fps24, 0, 0, "0+01"},
      {-2000, F::FeetFrames, R::Fps24, 0, 0, "-1+15"},
      {0, F::FeetFrames, R::Fps24, 0, 8, "0+08"},
      {0, F::FeetFrames, R::Fps24, 0, kMax, "576460752303423487+15"},
      {-123, F::Samples, R::Fps25, 5, 5, "-123"},
      {kMin, F::Samples, R::Fps25, 0, 0, "-9223372036854775808"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(format_time(c.position, c.format, 48000, map, c.fr, c.timecode_start,
                          c.feet_frames_start),
              c.text)
        << c.position << " " << time_format_label(c.format);
}

TEST(Counter, FormatTimeAtRateZero) {
  const TempoMapData map = default_tempo_map();
  EXPECT_EQ(format_time(5, TimeFormat::Timecode, 0, map, FrameRate::Fps25, 48000, 0), "00:00:00:00");
  EXPECT_EQ(format_time(5, TimeFormat::FeetFrames, 0, map, FrameRate::Fps24, 0, 17), "1+01");
  EXPECT_EQ(format_time(5, TimeFormat::MinSecs, 0, map, FrameRate::Fps24, 0, 0), "0:05.000");
}

TEST(Counter, FormatLength) {
  const TempoMapData map = default_tempo_map();
  using F = TimeFormat;
  struct Case {
    std::int64_t start, length;
    TimeFormat format;
    std::string text;
  };
  const Case cases[] = {
      {0, 24000, F::BarsBeats, "0| 1| 000"},
      {0, 96000, F::BarsBeats, "1| 0| 000"},
      {12345, 96000 + 25 * 3, F::BarsBeats, "1| 0| 003"},
      {0, -5000, F::BarsBeats, "0| 0| 000"},
      {0, 48000, F::Timecode, "00:00:01:00"},
      {0, 90000, F::MinSecs, "0:01.875"},
      {0, 32000 + 3 * 1920, F::FeetFrames, "1+03"},  // at 25 fps
      {7, 42, F::Samples, "42"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(format_length(c.start, c.length, c.format, 48000, map, FrameRate::Fps25), c.text)
        << c.length << " " << time_format_label(c.format);
  // A length in 6/8 counts bars of six eighths.
  const TempoMapData six = *new_tempo_map(120.0, 6, 8);
  EXPECT_EQ(format_length(0, 25 * 2880 + 25 * 480, F::BarsBeats, 48000, six, FrameRate::Fps25),
            "1| 1| 000");
}

struct ParseCase {
  std::string text;
  TimeFormat format;
  FrameRate fr;
  std::int64_t timecode_start, feet_frames_start;
  std::int64_t samples;
};

TEST(Counter, ParseCounterText) {
  const TempoMapData map = default_tempo_map();
  using F = TimeFormat;
  using R = FrameRate;
  const ParseCase cases[] = {
      {"2|1|0", F::BarsBeats, R::Fps25, 0, 0, 96000},
      {"2.1.0", F::BarsBeats, R::Fps25, 0, 0, 96000},
      {"2 1 0", F::BarsBeats, R::Fps25, 0, 0, 96000},
      {" 2| 1| 000 ", F::BarsBeats, R::Fps25, 0, 0, 96000},
      {"2", F::BarsBeats, R::Fps25, 0, 0, 96000},
      {"2|0|-5|99", F::BarsBeats, R::Fps25, 0, 0, 96000},  // beat raised to 1, tick to 0
      {"0|4|959", F::BarsBeats, R::Fps25, 0, 0, -25},
      {"1:30", F::MinSecs, R::Fps25, 0, 0, 4320000},
      {"90", F::MinSecs, R::Fps25, 0, 0, 4320000},
      {"-0:01.5", F::MinSecs, R::Fps25, 0, 0, -72000},
      {"- 1:30", F::MinSecs, R::Fps25, 0, 0, -4320000},
      {"0.5:75", F::MinSecs, R::Fps25, 0, 0, 5040000},  // fractional minutes, seconds past 59
      {"-0", F::MinSecs, R::Fps25, 0, 0, 0},
      {"1e-400", F::MinSecs, R::Fps25, 0, 0, 0},
      {"1e300", F::MinSecs, R::Fps25, 0, 0, kMax},
      {"00:01:00;02", F::Timecode, R::Fps29_97Drop, 0, 0, 2882880},
      {"00:10:00;00", F::Timecode, R::Fps29_97Drop, 0, 0, 28799972},
      {"00:01:00;02", F::Timecode, R::Fps29_97Drop, 2882880, 0, 0},
      {"00:01:01;00", F::Timecode, R::Fps29_97Drop, 0, 0, 2927725},
      {"00:01:00;04", F::Timecode, R::Fps59_94Drop, 0, 0, 2882880},
      {"00:00:01:00", F::Timecode, R::Fps25, 0, 0, 48000},
      {"-00:00:00:01", F::Timecode, R::Fps25, 0, 0, -1920},
      {"1+08", F::FeetFrames, R::Fps24, 0, 0, 48000},
      {"1 + 8", F::FeetFrames, R::Fps24, 0, 0, 48000},
      {"0+08", F::FeetFrames, R::Fps24, 0, 8, 0},
      {"-1+15", F::FeetFrames, R::Fps24, 0, 0, -2000},
      {"1++5", F::FeetFrames, R::Fps24, 0, 0, 42000},
      {"0+40", F::FeetFrames, R::Fps24, 0, 0, 80000},
      {"48,000", F::Samples, R::Fps25, 7, 7, 48000},
      {"48_000", F::Samples, R::Fps25, 0, 0, 48000},
      {"-1_2,3", F::Samples, R::Fps25, 0, 0, -123},
  };
  for (const auto& c : cases) {
    const auto r = parse_counter_text(c.text, c.format, 48000, map, c.fr, c.timecode_start,
                                      c.feet_frames_start);
    ASSERT_TRUE(r) << c.text << ": " << r.error().text();
    EXPECT_EQ(*r, c.samples) << c.text;
  }
}

TEST(Counter, ParseRefusals) {
  const TempoMapData map = default_tempo_map();
  using F = TimeFormat;
  using R = FrameRate;
  struct Case {
    std::string text;
    TimeFormat format;
    FrameRate fr;
    std::string message;
  };
  const Case cases[] = {
      {"2|x", F::BarsBeats, R::Fps25, "cannot parse `2|x` as a Bars|Beats value"},
      {" | ", F::BarsBeats, R::Fps25, "cannot parse `|` as a Bars|Beats value"},
      {"1:-5", F::MinSecs, R::Fps25, "cannot parse `1:-5` as a Min:Secs value"},
      {"- 90", F::MinSecs, R::Fps25, "cannot parse `- 90` as a Min:Secs value"},
      {"-", F::MinSecs, R::Fps25, "cannot parse `-` as a Min:Secs value"},
      {"inf", F::MinSecs, R::Fps25, "cannot parse `inf` as a Min:Secs value"},
      {"nan:1", F::MinSecs, R::Fps25, "cannot parse `nan:1` as a Min:Secs value"},
      {"1e400", F::MinSecs, R::Fps25, "cannot parse `1e400` as a Min:Secs value"},
      {"0x10", F::MinSecs, R::Fps25, "cannot parse `0x10` as a Min:Secs value"},
      {"00:01:00;00", F::Timecode, R::Fps29_97Drop, "cannot parse `00:01:00;00` as a Timecode value"},
      {"00:01:00;03", F::Timecode, R::Fps59_94Drop, "cannot parse `00:01:00;03` as a Timecode value"},
      {"00:00:00:25", F::Timecode, R::Fps25, "cannot parse `00:00:00:25` as a Timecode value"},
      {"00:60:00:00", F::Timecode, R::Fps25, "cannot parse `00:60:00:00` as a Timecode value"},
      {"00:00:60:00", F::Timecode, R::Fps25, "cannot parse `00:00:60:00` as a Timecode value"},
      {" 1:x ", F::Timecode, R::Fps25, "cannot parse `1:x` as a timecode value"},
      {"1", F::FeetFrames, R::Fps24, "cannot parse `1` as a Feet+Frames value"},
      {"+5", F::FeetFrames, R::Fps24, "cannot parse `+5` as a Feet+Frames value"},
      {"1+", F::FeetFrames, R::Fps24, "cannot parse `1+` as a Feet+Frames value"},
      {"1+5x", F::FeetFrames, R::Fps24, "cannot parse `1+5x` as a Feet+Frames value"},
      {"1+--5", F::FeetFrames, R::Fps24, "cannot parse `1+--5` as a Feet+Frames value"},
      {"12a", F::Samples, R::Fps25, "cannot parse `12a` as a Samples value"},
      {"-", F::Samples, R::Fps25, "cannot parse `-` as a Samples value"},
      {"9223372036854775808", F::Samples, R::Fps25,
       "cannot parse `9223372036854775808` as a Samples value"},
  };
  for (const auto& c : cases) {
    const auto r = parse_counter_text(c.text, c.format, 48000, map, c.fr, 0, 0);
    ASSERT_FALSE(r) << c.text;
    EXPECT_EQ(r.error().text(), c.message);
  }
  // Hours are not limited.
  EXPECT_TRUE(parse_counter_text("200:00:00:00", F::Timecode, 48000, map, R::Fps25, 0, 0));
}

// What a counter shows reads back to the position where that text begins.
TEST(Counter, FormattedTextsReadBack) {
  TempoMapData map = default_tempo_map();
  ASSERT_TRUE(set_tempo_at(map, 7680, 90.0));
  ASSERT_TRUE(set_meter_at(map, 3840 * 3, 7, 8));
  for (const TimeFormat format : {TimeFormat::BarsBeats, TimeFormat::Timecode,
                                  TimeFormat::FeetFrames, TimeFormat::Samples}) {
    for (const FrameRate fr : {FrameRate::Fps29_97Drop, FrameRate::Fps24, FrameRate::Fps59_94Drop}) {
      for (std::int64_t position = -500000; position < 30000000; position += 123457) {
        const std::string text = format_time(position, format, 48000, map, fr, 1000, 3);
        const auto back = parse_counter_text(text, format, 48000, map, fr, 1000, 3);
        ASSERT_TRUE(back) << text;
        EXPECT_EQ(format_time(*back, format, 48000, map, fr, 1000, 3), text) << position;
        // Bars|Beats shows the nearest tick; the frame counters show the frame holding it.
        if (format != TimeFormat::BarsBeats) {
          EXPECT_LE(*back, position) << text;
        }
      }
    }
  }
}

}  // namespace
}  // namespace tessaphon::time

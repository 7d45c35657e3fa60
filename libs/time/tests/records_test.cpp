#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "tessaphon/time/frame_rate.hpp"
#include "tessaphon/time/grid_value.hpp"
#include "tessaphon/time/time_error.hpp"
#include "tessaphon/time/time_format.hpp"

namespace tessaphon::time {
namespace {

TEST(FrameRateNames, EveryVariantRoundTripsByNameAndIndex) {
  for (std::uint8_t i = 0; i < FRAME_RATE_COUNT; ++i) {
    const auto rate = frame_rate_from_index(i);
    ASSERT_TRUE(rate) << int(i);
    EXPECT_EQ(frame_rate_from_name(frame_rate_name(*rate)), rate);
  }
  EXPECT_FALSE(frame_rate_from_index(15));
  EXPECT_EQ(frame_rate_name(FrameRate::Fps29_97Drop), "Fps29_97Drop");
  EXPECT_EQ(frame_rate_from_name("Fps29_97Drop"), FrameRate::Fps29_97Drop);
  EXPECT_FALSE(frame_rate_from_name("fps25"));
  EXPECT_FALSE(frame_rate_from_name("Fps25 "));
}

TEST(FrameRateTable, RatesAndNominalFrames) {
  struct Case {
    FrameRate rate;
    std::uint32_t num, den, nominal;
    bool drop;
    std::uint32_t dropped;
  };
  const Case cases[] = {
      {FrameRate::Fps23_976, 24000, 1001, 24, false, 0},
      {FrameRate::Fps25, 25, 1, 25, false, 0},
      {FrameRate::Fps29_97, 30000, 1001, 30, false, 0},
      {FrameRate::Fps29_97Drop, 30000, 1001, 30, true, 2},
      {FrameRate::Fps59_94Drop, 60000, 1001, 60, true, 4},
      {FrameRate::Fps100, 100, 1, 100, false, 0},
      {FrameRate::Fps119_88, 120000, 1001, 120, false, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(frame_rate_num(c.rate), c.num) << frame_rate_name(c.rate);
    EXPECT_EQ(frame_rate_den(c.rate), c.den) << frame_rate_name(c.rate);
    EXPECT_EQ(nominal_fps(c.rate), c.nominal) << frame_rate_name(c.rate);
    EXPECT_EQ(is_drop_frame(c.rate), c.drop) << frame_rate_name(c.rate);
    EXPECT_EQ(dropped_frames_per_minute(c.rate), c.dropped) << frame_rate_name(c.rate);
  }
}

TEST(GridValueNames, VariantsAndStepsByName) {
  EXPECT_EQ(grid_value_name(GridValue{GridNote{NoteValue::Eighth, true, false}}), "Note");
  EXPECT_EQ(grid_value_name(GridValue{GridSamples{4}}), "Samples");
  EXPECT_EQ(grid_value_name(GridValue{GridFeetFrames{}}), "FeetFrames");
  EXPECT_EQ(note_value_from_name("SixtyFourth"), NoteValue::SixtyFourth);
  EXPECT_FALSE(note_value_from_name("quarter"));
  // "Frame" names a step of both counters; each enumeration keeps its own index.
  EXPECT_EQ(timecode_step_from_name("Frame"), TimecodeStep::Frame);
  EXPECT_EQ(feet_frames_step_from_name("Frame"), FeetFramesStep::Frame);
  EXPECT_FALSE(timecode_step_from_name("SubframE"));
  EXPECT_FALSE(feet_frames_step_from_name("Second"));
  EXPECT_EQ(timecode_step_name(TimecodeStep::HalfFrame), "HalfFrame");
  EXPECT_EQ(feet_frames_step_name(FeetFramesStep::Foot), "Foot");
  EXPECT_EQ(note_value_name(NoteValue::Bar), "Bar");
  EXPECT_NE(GridValue{GridFrames{2}}, GridValue{GridSamples{2}});
}

TEST(TimeFormats, KeysLabelsAndStoredNames) {
  struct Case {
    const char* text;
    std::optional<TimeFormat> time;
    std::optional<GridFormat> grid;
  };
  const Case cases[] = {
      {"Feet+Frames", TimeFormat::FeetFrames, GridFormat::FeetFrames},
      {"feet+frames", TimeFormat::FeetFrames, GridFormat::FeetFrames},
      {"feet_frames", TimeFormat::FeetFrames, GridFormat::FeetFrames},
      {"Feet_Frames", std::nullopt, std::nullopt},
      {"bars_beats", TimeFormat::BarsBeats, GridFormat::BarsBeats},
      {"BARS|BEATS", TimeFormat::BarsBeats, GridFormat::BarsBeats},
      {"Bars_Beats", std::nullopt, std::nullopt},
      {"TIMECODE", TimeFormat::Timecode, GridFormat::Timecode},
      {" timecode", std::nullopt, std::nullopt},
      {"min:secs", TimeFormat::MinSecs, GridFormat::MinSecs},
      {"Samples", TimeFormat::Samples, GridFormat::Samples},
      {"clips_markers", std::nullopt, GridFormat::ClipsMarkers},
      {"CLIPS/MARKERS", std::nullopt, GridFormat::ClipsMarkers},
      {"Clips_Markers", std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(parse_time_format(c.text), c.time) << c.text;
    EXPECT_EQ(parse_grid_format(c.text), c.grid) << c.text;
  }
  EXPECT_EQ(time_format_label(TimeFormat::BarsBeats), "Bars|Beats");
  EXPECT_EQ(grid_format_label(GridFormat::ClipsMarkers), "Clips/Markers");
  EXPECT_EQ(time_format_key(TimeFormat::MinSecs), "min_secs");
  EXPECT_EQ(time_format_name(TimeFormat::FeetFrames), "FeetFrames");
  EXPECT_EQ(time_format_from_name("MinSecs"), TimeFormat::MinSecs);
  EXPECT_FALSE(time_format_from_name("Min:Secs"));
}

TEST(TimeErrorText, Sentences) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    TimeError error;
    const char* text;
  };
  const Case cases[] = {
      {{TimeError::Parse{"1:-5", "Min:Secs"}}, "cannot parse `1:-5` as a Min:Secs value"},
      {{TimeError::InvalidSampleRate{7999}}, "invalid sample rate 7999"},
      {{TimeError::InvalidTempo{4.9}}, "invalid tempo 4.9"},
      {{TimeError::InvalidTempo{1200}}, "invalid tempo 1200"},
      {{TimeError::InvalidTempo{nan}}, "invalid tempo NaN"},
      {{TimeError::InvalidTempo{-inf}}, "invalid tempo -inf"},
      {{TimeError::InvalidTempo{1e20}}, "invalid tempo 100000000000000000000"},
      {{TimeError::InvalidTempo{0.0001}}, "invalid tempo 0.0001"},
      {{TimeError::InvalidMeter{65, 4}}, "invalid meter 65/4"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.error.text(), c.text);
}

}  // namespace
}  // namespace tessaphon::time

#include <gtest/gtest.h>

#include "tessaphon/time/time_format.hpp"

namespace tessaphon::time {
namespace {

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

}  // namespace
}  // namespace tessaphon::time

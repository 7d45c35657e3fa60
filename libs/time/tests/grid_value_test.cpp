#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "tessaphon/time/grid_value.hpp"

namespace tessaphon::time {
namespace {

GridValue note(NoteValue v, bool dotted = false, bool triplet = false) {
  return GridNote{v, dotted, triplet};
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

TEST(GridValueStep, Ladders) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    GridValue from, coarser, finer;
  };
  const Case cases[] = {
      {note(NoteValue::Bar), note(NoteValue::Bar), note(NoteValue::Whole)},
      {note(NoteValue::SixtyFourth), note(NoteValue::ThirtySecond), note(NoteValue::SixtyFourth)},
      {note(NoteValue::Bar, true), note(NoteValue::Bar, true), note(NoteValue::Whole, true)},
      {note(NoteValue::Quarter, true, true), note(NoteValue::Half, true, true),
       note(NoteValue::Eighth, true, true)},
      {GridSeconds{0.3}, GridSeconds{0.5}, GridSeconds{0.1}},
      {GridSeconds{2}, GridSeconds{2}, GridSeconds{1}},
      {GridSeconds{0.0005}, GridSeconds{0.001}, GridSeconds{0.0005}},
      {GridSeconds{1}, GridSeconds{1}, GridSeconds{0.5}},
      {GridSeconds{0.5}, GridSeconds{1}, GridSeconds{0.1}},
      {GridFrames{5}, GridFrames{10}, GridFrames{1}},
      {GridFrames{0}, GridFrames{1}, GridFrames{0}},
      {GridFrames{250}, GridFrames{250}, GridFrames{100}},
      {GridFrames{100}, GridFrames{100}, GridFrames{10}},
      {GridFrames{10}, GridFrames{100}, GridFrames{1}},
      {GridFrames{11}, GridFrames{100}, GridFrames{10}},
      {GridSamples{1}, GridSamples{2}, GridSamples{1}},
      {GridSamples{2}, GridSamples{10}, GridSamples{1}},
      {GridSamples{5}, GridSamples{10}, GridSamples{2}},
      {GridSamples{50000}, GridSamples{50000}, GridSamples{10000}},
      {GridSamples{1024}, GridSamples{10000}, GridSamples{1000}},
      {GridSamples{-3}, GridSamples{1}, GridSamples{-3}},
      {GridSamples{10}, GridSamples{100}, GridSamples{2}},
      {GridSamples{1000}, GridSamples{10000}, GridSamples{100}},
      {GridTimecode{TimecodeStep::Second}, GridTimecode{TimecodeStep::Second},
       GridTimecode{TimecodeStep::FiveFrames}},
      {GridTimecode{TimecodeStep::SubFrame}, GridTimecode{TimecodeStep::QuarterFrame},
       GridTimecode{TimecodeStep::SubFrame}},
      {GridFeetFrames{FeetFramesStep::Foot}, GridFeetFrames{FeetFramesStep::Foot},
       GridFeetFrames{FeetFramesStep::Frame}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(step_grid_value(c.from, true), c.coarser) << grid_value_label(c.from);
    EXPECT_EQ(step_grid_value(c.from, false), c.finer) << grid_value_label(c.from);
  }
  // Not a number stays as it is either way.
  for (bool coarser : {true, false}) {
    const GridValue stepped = step_grid_value(GridSeconds{nan}, coarser);
    EXPECT_TRUE(std::isnan(std::get<GridSeconds>(stepped).seconds));
  }
}

TEST(GridValueLabel, Texts) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    GridValue value;
    const char* label;
  };
  const Case cases[] = {
      {GridSeconds{1}, "1 second"},
      {GridSeconds{2.5}, "2.5 seconds"},
      {GridSeconds{3600}, "3600 seconds"},
      {GridSeconds{0.5}, "500 ms"},
      {GridSeconds{0.0004}, "0 ms"},
      {GridSeconds{0.0015}, "2 ms"},
      {GridSeconds{-2}, "-2000 ms"},
      {GridSeconds{nan}, "0 ms"},
      {GridFrames{1}, "1 frame"},
      {GridFrames{0}, "0 frames"},
      {GridFrames{-1}, "-1 frames"},
      {GridSamples{1024}, "1024 samples"},
      {GridSamples{1}, "1 sample"},
      {note(NoteValue::Eighth, false, true), "1/8 note triplet"},
      {note(NoteValue::Quarter, true, true), "1/4 note dotted triplet"},
      {note(NoteValue::Bar), "1 bar"},
      {note(NoteValue::Whole, true), "Whole note dotted"},
      {GridTimecode{TimecodeStep::HalfFrame}, "1/2 frame"},
      {GridTimecode{TimecodeStep::FiveFrames}, "5 frames"},
      {GridFeetFrames{FeetFramesStep::Foot}, "1 foot"},
      {GridFeetFrames{FeetFramesStep::SubFrame}, "1 subframe"},
  };
  for (const auto& c : cases) EXPECT_EQ(grid_value_label(c.value), c.label);
}

TEST(GridValueLabel, StepNames) {
  struct Case {
    const char* text;
    std::optional<TimecodeStep> timecode;
    std::optional<FeetFramesStep> feet_frames;
  };
  const Case cases[] = {
      {"half_frame", TimecodeStep::HalfFrame, std::nullopt},
      {"1/2 frame", TimecodeStep::HalfFrame, std::nullopt},
      {"1/2 FRAME", TimecodeStep::HalfFrame, std::nullopt},
      {"Half_Frame", std::nullopt, std::nullopt},
      {"1/2 frame ", std::nullopt, std::nullopt},
      {"5 Frames", TimecodeStep::FiveFrames, std::nullopt},
      {"5_frames", TimecodeStep::FiveFrames, std::nullopt},
      {"1 Foot", std::nullopt, FeetFramesStep::Foot},
      {"second", TimecodeStep::Second, std::nullopt},
      {"quarter_frame", TimecodeStep::QuarterFrame, FeetFramesStep::QuarterFrame},
      {"1 SUBFRAME", TimecodeStep::SubFrame, FeetFramesStep::SubFrame},
      {"frame", TimecodeStep::Frame, FeetFramesStep::Frame},
      {"Frame", std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(parse_timecode_step(c.text), c.timecode) << c.text;
    EXPECT_EQ(parse_feet_frames_step(c.text), c.feet_frames) << c.text;
  }
}

}  // namespace
}  // namespace tessaphon::time

#include <gtest/gtest.h>

#include <limits>

#include "tessaphon/time/grid.hpp"

namespace tessaphon::time {
namespace {

using Lines = std::vector<std::int64_t>;
constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();

GridValue note(NoteValue v, bool dotted = false, bool triplet = false) {
  return GridNote{v, dotted, triplet};
}

// 48 kHz, 120 BPM: 25 samples per tick.
constexpr std::int64_t T = 25;

TempoMapData three_four() { return *new_tempo_map(120.0, 3, 4); }

TEST(Grid, StepLengths) {
  const TempoMapData map = default_tempo_map();
  const TempoMapData waltz = three_four();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    GridValue value;
    FrameRate fr;
    const TempoMapData* map;
    std::int64_t length;
  };
  const Case cases[] = {
      {GridSeconds{0.5}, FrameRate::Fps25, &map, 24000},
      {GridSeconds{0}, FrameRate::Fps25, &map, 1},
      {GridSeconds{-3}, FrameRate::Fps25, &map, 1},
      {GridSeconds{nan}, FrameRate::Fps25, &map, 1},
      {GridSeconds{7200}, FrameRate::Fps25, &map, 172800000},
      {GridFrames{0}, FrameRate::Fps25, &map, 1920},
      {GridFrames{1}, FrameRate::Fps25, &map, 1920},
      {GridFrames{2}, FrameRate::Fps25, &map, 3840},
      {GridFrames{kMax}, FrameRate::Fps25, &map, 1920000000},
      {GridTimecode{TimecodeStep::Second}, FrameRate::Fps29_97, &map, 48048},
      {GridTimecode{TimecodeStep::SubFrame}, FrameRate::Fps25, &map, 19},
      {GridTimecode{TimecodeStep::HalfFrame}, FrameRate::Fps25, &map, 960},
      {GridFeetFrames{FeetFramesStep::Foot}, FrameRate::Fps24, &map, 32000},
      {GridSamples{0}, FrameRate::Fps25, &map, 1},
      {GridSamples{-9}, FrameRate::Fps25, &map, 1},
      {GridSamples{1024}, FrameRate::Fps25, &map, 1024},
      {note(NoteValue::Quarter), FrameRate::Fps25, &map, 24000},
      {note(NoteValue::Quarter, true), FrameRate::Fps25, &map, 36000},
      {note(NoteValue::Quarter, false, true), FrameRate::Fps25, &map, 16000},
      {note(NoteValue::Bar), FrameRate::Fps25, &waltz, 72000},
      {note(NoteValue::Bar), FrameRate::Fps25, &map, 96000},
      {note(NoteValue::SixtyFourth, false, true), FrameRate::Fps25, &map, 40 * T},
      {note(NoteValue::SixtyFourth, true, true), FrameRate::Fps25, &map, 60 * T},
  };
  for (const auto& c : cases)
    EXPECT_EQ(grid_step_length(c.value, 0, 48000, *c.map, c.fr), c.length)
        << grid_value_name(c.value) << " " << c.length;
  // A step across a tempo change takes the time the notes last there.
  TempoMapData slowing = default_tempo_map();
  ASSERT_TRUE(set_tempo_at(slowing, 960, 60.0));
  EXPECT_EQ(grid_step_length(note(NoteValue::Half), 0, 48000, slowing, FrameRate::Fps25), 72000);
}

TEST(Grid, QuarterFloorAndNext) {
  const TempoMapData map = default_tempo_map();
  const GridValue quarter = note(NoteValue::Quarter);
  struct Case {
    std::int64_t at, floor, next;
  };
  const Case cases[] = {
      {30000, 24000, 48000}, {23999, 0, 24000}, {24000, 24000, 48000},
      {-1, -24000, 0},  // bar 0 starts at tick -3840 and its quarters count from there
      {0, 0, 24000},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(grid_floor(quarter, c.at, 48000, map, FrameRate::Fps25), c.floor) << c.at;
    EXPECT_EQ(grid_next(quarter, c.at, 48000, map, FrameRate::Fps25), c.next) << c.at;
  }
}

TEST(Grid, NoteLinesRestartAtBarLines) {
  const TempoMapData waltz = three_four();
  auto ticks = [&](const GridValue& value, std::int64_t to_tick) {
    Lines out;
    for (std::int64_t s : grid_lines(value, 0, to_tick * T, 48000, waltz, FrameRate::Fps25, 100))
      out.push_back(s / T);
    return out;
  };
  EXPECT_EQ(ticks(note(NoteValue::Quarter, false, true), 4000),
            (Lines{0, 640, 1280, 1920, 2560, 2880, 3520}));
  EXPECT_EQ(ticks(note(NoteValue::Whole), 9000), (Lines{0, 2880, 3840, 5760, 7680, 8640}));
  EXPECT_EQ(ticks(note(NoteValue::Bar), 9000), (Lines{0, 2880, 5760, 8640}));
  // A dotted bar counts from tick 0 and is not stopped by bar lines.
  EXPECT_EQ(ticks(note(NoteValue::Bar, true), 13000), (Lines{0, 4320, 8640, 12960}));
  EXPECT_EQ(ticks(note(NoteValue::Quarter, true), 6000), (Lines{0, 1440, 2880, 4320, 5760}));
}

TEST(Grid, LinesAreBoundedByRangeAndCount) {
  const TempoMapData map = default_tempo_map();
  const GridValue quarter = note(NoteValue::Quarter);
  EXPECT_EQ(grid_lines(quarter, 1, 96001, 48000, map, FrameRate::Fps25, 10),
            (Lines{24000, 48000, 72000, 96000}));
  EXPECT_EQ(grid_lines(quarter, 1, 96001, 48000, map, FrameRate::Fps25, 2), (Lines{24000, 48000}));
  EXPECT_EQ(grid_lines(GridSamples{1024}, -1, 2049, 48000, map, FrameRate::Fps25, 10),
            (Lines{0, 1024, 2048}));
  EXPECT_EQ(grid_lines(GridFeetFrames{FeetFramesStep::Frame}, 1, 5761, 48000, map, FrameRate::Fps25, 10),
            (Lines{1920, 3840, 5760}));
  EXPECT_EQ(grid_lines(GridSamples{1}, kMax - 2, kMax, 48000, map, FrameRate::Fps25, 10),
            (Lines{kMax - 2, kMax - 1}));
  // The end of the timeline ends the walk.
  EXPECT_EQ(grid_lines(quarter, kMax - 10, kMax, 48000, map, FrameRate::Fps25, 10), Lines{});
}

TEST(Grid, FixedCells) {
  const TempoMapData map = default_tempo_map();
  struct Case {
    GridValue value;
    FrameRate fr;
    std::int64_t at, index, floor, next;
  };
  const Case cases[] = {
      {GridSamples{1024}, FrameRate::Fps25, 0, 0, 0, 1024},
      {GridSamples{1024}, FrameRate::Fps25, -1, -1, -1024, 0},
      {GridSeconds{0.5}, FrameRate::Fps25, 24000, 1, 24000, 48000},
      {GridSeconds{0.5}, FrameRate::Fps25, -1, -1, -24000, 0},
      {GridFrames{2}, FrameRate::Fps29_97, 3203, 0, 0, 3204},
      {GridFrames{2}, FrameRate::Fps29_97, 3204, 1, 3204, 6407},
      {GridTimecode{TimecodeStep::Second}, FrameRate::Fps29_97, 48048, 1, 48048, 96096},
      {GridTimecode{TimecodeStep::QuarterFrame}, FrameRate::Fps25, 481, 1, 480, 960},
      {GridTimecode{TimecodeStep::Second}, FrameRate::Fps29_97Drop, 2882879, 59, 2834832, 2882880},
      {GridTimecode{TimecodeStep::Second}, FrameRate::Fps29_97Drop, 2882880, 60, 2882880, 2927725},
      {GridTimecode{TimecodeStep::Second}, FrameRate::Fps29_97Drop, -1, -1, -48048, 0},
      {GridTimecode{TimecodeStep::Second}, FrameRate::Fps59_94Drop, 2882880, 60, 2882880, 2927725},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(grid_cell_index(c.value, c.at, 48000, c.fr), c.index) << grid_value_name(c.value) << " " << c.at;
    EXPECT_EQ(grid_floor(c.value, c.at, 48000, map, c.fr), c.floor) << grid_value_name(c.value) << " " << c.at;
    EXPECT_EQ(grid_next(c.value, c.at, 48000, map, c.fr), c.next) << grid_value_name(c.value) << " " << c.at;
  }
  const GridValue second = GridTimecode{TimecodeStep::Second};
  EXPECT_EQ(grid_cell_start(second, 59, 48000, FrameRate::Fps29_97Drop), 2834832);
  EXPECT_EQ(grid_cell_start(second, 60, 48000, FrameRate::Fps29_97Drop), 2882880);
  EXPECT_EQ(grid_cell_start(second, 61, 48000, FrameRate::Fps29_97Drop), 2927725);
  EXPECT_EQ(grid_cell_start(second, 600, 48000, FrameRate::Fps29_97Drop), 28799972);  // 00:10:00;00
  EXPECT_EQ(grid_cell_start(second, 1, 48000, FrameRate::Fps29_97), 48048);
}

TEST(Grid, DropFrameSecondsAtRateZeroDoNotHang) {
  // A rate of 0 counts as 1 Hz for the drop-frame second cells.
  const TempoMapData map = default_tempo_map();
  const GridValue second = GridTimecode{TimecodeStep::Second};
  for (FrameRate fr : {FrameRate::Fps29_97Drop, FrameRate::Fps59_94Drop}) {
    EXPECT_EQ(grid_cell_index(second, 0, 0, fr), 0);
    EXPECT_EQ(grid_cell_index(second, 5, 0, fr), 4);
    EXPECT_EQ(grid_cell_start(second, 1, 0, fr), 2);
    EXPECT_EQ(grid_next(second, 0, 0, map, fr), 2);
    EXPECT_EQ(grid_lines(second, 0, 4, 0, map, fr, 10), (Lines{0, 2, 3}));
    EXPECT_EQ(grid_cell_index(second, kMax, 0, fr), grid_cell_index(second, kMax, 1, fr));
    EXPECT_EQ(grid_cell_index(second, kMin, 0, fr), grid_cell_index(second, kMin, 1, fr));
  }
}

TEST(Grid, DropFrameSecondsAtTheEndsOfTheTimeline) {
  // Far positions whose frame count does not fit, or whose cells saturate, end the search too.
  const TempoMapData map = default_tempo_map();
  const GridValue second = GridTimecode{TimecodeStep::Second};
  for (std::uint32_t rate : {48000u, 768000u}) {
    for (std::int64_t at : {kMax, kMax - 1, kMin, kMin + 1, kMax / 2}) {
      const std::int64_t k = grid_cell_index(second, at, rate, FrameRate::Fps29_97Drop);
      EXPECT_LE(grid_cell_start(second, k, rate, FrameRate::Fps29_97Drop), at) << rate << " " << at;
      EXPECT_LE(grid_floor(second, at, rate, map, FrameRate::Fps29_97Drop), at);
      EXPECT_GE(grid_next(second, at, rate, map, FrameRate::Fps29_97Drop), std::min(at + 1, kMax));
    }
  }
}

TEST(Grid, CellsHoldTheirPositions) {
  // Every position lies in the cell its index names, also for fractions of frames and at the
  // 1001-based rates where cells are not whole numbers of samples.
  const GridValue values[] = {GridSamples{7},
                              GridSeconds{0.01},
                              GridFrames{3},
                              GridTimecode{TimecodeStep::Second},
                              GridTimecode{TimecodeStep::SubFrame},
                              GridTimecode{TimecodeStep::HalfFrame}};
  for (const GridValue& value : values) {
    for (FrameRate fr : {FrameRate::Fps29_97Drop, FrameRate::Fps23_976, FrameRate::Fps59_94Drop}) {
      for (std::int64_t at = -3000000; at < 60000000; at += 99991) {
        const std::int64_t k = grid_cell_index(value, at, 44100, fr);
        EXPECT_LE(grid_cell_start(value, k, 44100, fr), at) << grid_value_name(value) << " " << at;
        EXPECT_GT(grid_cell_start(value, k + 1, 44100, fr), at) << grid_value_name(value) << " " << at;
      }
    }
  }
}

TEST(Grid, NonNoteValuesIgnoreTheTempoMap) {
  TempoMapData map = default_tempo_map();
  ASSERT_TRUE(set_tempo_at(map, 100, 77.0));
  EXPECT_EQ(grid_floor(GridFrames{1}, 5000, 48000, map, FrameRate::Fps25), 3840);
  EXPECT_EQ(grid_cell_index(note(NoteValue::Quarter), 5000, 48000, FrameRate::Fps25), 0);
}

}  // namespace
}  // namespace tessaphon::time

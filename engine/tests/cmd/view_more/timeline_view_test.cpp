// Zoom, scroll, counters, grid and nudge through the engine's command entry.
#include "tessaphon/engine/cmd/view_more/grid_values.hpp"

#include <gtest/gtest.h>

#include <string>

#include <nlohmann/json.hpp>

#include "cmd/track/track_fixture.hpp"
#include "tessaphon/engine/cmd/view_more/timeline_zoom.hpp"

namespace tessaphon::engine {
namespace {

using testing::track_ok;
using testing::track_refusal;

Engine view_engine(double samples_per_px = 1024.0, std::int64_t scroll = 0, std::int64_t insertion = 0) {
  auto session = tssn::new_session();
  session.edit.zoom.samples_per_px = samples_per_px;
  session.edit.zoom.scroll = scroll;
  session.edit.selection = {insertion, insertion};
  return engine_new(std::move(session));
}

TEST(TimelineZoom, ZoomCommandsHoldTheAnchorOrTheInsertionPoint) {
  struct Case {
    const char* what;
    const char* command;
    Json params;
    double samples_per_px;
    std::int64_t scroll;
    std::int64_t insertion;
    const char* answer;
  };
  const Case cases[] = {
      {"the sample under pixel 100 stays", "view.zoom_by", {{"factor", 2}, {"x", 100}}, 1024, 48000, 0,
       R"({"samples_per_px":512.0,"scroll":99200})"},
      {"the insertion point on screen stays", "view.zoom_in", Json::object(), 1024, 0, 1000000,
       R"({"samples_per_px":512.0,"scroll":500000})"},
      {"the insertion point off screen moves to pixel 500", "view.zoom_in", Json::object(), 1024, 0, 10000000,
       R"({"samples_per_px":512.0,"scroll":9744000})"},
      {"zooming in stops at 0.25", "view.zoom_in", Json::object(), 0.3, 0, 0, R"({"samples_per_px":0.25,"scroll":0})"},
      {"zooming out stops at 1000000", "view.zoom_out", Json::object(), 900000, 0, 0,
       R"({"samples_per_px":1000000.0,"scroll":0})"},
      {"no scroll before the session start", "view.zoom_out", Json::object(), 1024, 100, 50000,
       R"({"samples_per_px":2048.0,"scroll":0})"},
      {"zoom set defaults to 1024", "view.zoom_set", Json::object(), 50, 7, 0, R"({"samples_per_px":1024.0})"},
      {"zoom set clamps", "view.zoom_set", {{"samples_per_px", 0}}, 50, 7, 0, R"({"samples_per_px":0.25})"},
      {"preset 3", "view.zoom_preset", {{"preset", 3}}, 50, 7, 0, R"({"samples_per_px":1024.0})"},
      {"preset 7 is preset 5", "view.zoom_preset", {{"preset", 7}}, 50, 7, 0, R"({"samples_per_px":16384.0})"},
      {"preset 2.5 is preset 3", "view.zoom_preset", {{"preset", 2.5}}, 50, 7, 0, R"({"samples_per_px":1024.0})"},
      {"scroll to wins over by_px", "view.scroll", {{"to", 100}, {"by_px", 10}}, 1024, 0, 0, R"({"scroll":100})"},
      {"scroll stops at 0", "view.scroll", {{"by_px", -1000000}}, 1024, 0, 0, R"({"scroll":0})"},
      {"scroll by pixels", "view.scroll", {{"by_px", 2.5}}, 100, 1000, 0, R"({"scroll":1250})"},
      {"waveform zoom doubles", "view.waveform_zoom", Json::object(), 1024, 0, 0, R"({"waveform_zoom":2.0})"},
      {"waveform zoom 0 is 0.25", "view.waveform_zoom", {{"value", 0}}, 1024, 0, 0, R"({"waveform_zoom":0.25})"},
      {"waveform zoom too large for a float is 1", "view.waveform_zoom", {{"value", 1e300}}, 1024, 0, 0,
       R"({"waveform_zoom":1.0})"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Engine engine = view_engine(c.samples_per_px, c.scroll, c.insertion);
    const auto revision = engine.revision();
    EXPECT_EQ(json_text(track_ok(engine, c.command, c.params)), c.answer);
    // View-only: the revision stays, and there is no undo step or journal entry.
    EXPECT_EQ(engine.revision(), revision);
    EXPECT_TRUE(engine.undo_stack.empty());
    EXPECT_TRUE(engine.journal.empty());
  }
}

TEST(TimelineZoom, PresetsSelectionAndFit) {
  Engine engine = view_engine(300);
  EXPECT_EQ(track_ok(engine, "view.zoom_preset", {{"preset", 1}, {"store", true}}), Json({{"samples_per_px", 300.0}}));
  EXPECT_EQ(engine.session().edit.zoom.presets[0], 300.0);

  Engine unselected = view_engine();
  EXPECT_EQ(track_ok(unselected, "view.zoom_to_selection"), Json::object());
  EXPECT_FALSE(unselected.session_changed());  // without a selection nothing changes
  auto session = engine.session();
  session.edit.selection = {0, 48000};
  engine = engine_new(std::move(session));
  track_ok(engine, "view.zoom_to_selection", {{"width_px", 50}});
  EXPECT_EQ(engine.session().edit.zoom.samples_per_px, 480.0);
  EXPECT_EQ(engine.session().edit.zoom.scroll, 0);
  EXPECT_TRUE(engine.session_changed());

  Engine empty = view_engine(1, 99);
  track_ok(empty, "view.zoom_fit");
  EXPECT_EQ(empty.session().edit.zoom.samples_per_px, 1260.0);
  EXPECT_EQ(empty.session().edit.zoom.scroll, 0);
}

TEST(TimelineView, RefusalsLeaveTheZoomAndTheRevisionAlone) {
  struct Case {
    const char* command;
    Json params;
    const char* text;
  };
  const Case cases[] = {
      {"view.zoom_by", {{"factor", 0}}, "bad parameters for `view.zoom_by`: factor must be a positive number"},
      {"view.zoom_by", {{"factor", -1}}, "bad parameters for `view.zoom_by`: factor must be a positive number"},
      {"view.zoom_by", {{"factor", "2"}}, "bad parameters for `view.zoom_by`: factor must be a positive number"},
      {"view.zoom_by", Json::object(), "bad parameters for `view.zoom_by`: factor must be a positive number"},
      {"view.scroll", {{"to", "whenever"}}, "bad parameters for `view.scroll`: cannot parse position `whenever`"},
      {"view.scroll", {{"to", true}}, "bad parameters for `view.scroll`: `to` must be samples, {seconds}, or a time string"},
      {"view.main_counter", {{"format", "FEET_FRAMES"}}, "bad parameters for `view.main_counter`: unknown format"},
      {"view.grid", Json::object(), "bad parameters for `view.grid`: unknown grid value or format"},
      {"view.grid", {{"step", 1.0}}, "bad parameters for `view.grid`: unknown grid value or format"},
      {"view.grid", {{"value", "1/16 note"}}, "bad parameters for `view.grid`: unknown grid value or format"},
      {"view.grid", {{"value", "half"}}, "bad parameters for `view.grid`: unknown grid value or format"},
      {"view.nudge", {{"format", "Clips/Markers"}}, "bad parameters for `view.nudge`: Clips/Markers is available only for Grid"},
      {"view.nudge", {{"value", 3}}, "bad parameters for `view.nudge`: unknown nudge value or format"},
  };
  testing::expect_refusals_change_nothing(cases, [] { return view_engine(512, 4800, 0); });
}

TEST(GridValues, LaddersAndLabels) {
  using time::GridValue;
  struct Case {
    const char* what;
    GridValue current;
    Json params;
    const char* label;
  };
  const Case cases[] = {
      {"one step coarser", time::GridNote{time::NoteValue::Sixteenth}, {{"step", 1}}, "1/8 note"},
      {"at most 16 steps", time::GridNote{time::NoteValue::Bar}, {{"step", -20}}, "1/64 note"},
      {"the ladder's end stays", time::GridNote{time::NoteValue::Bar, true, false}, {{"step", 3}}, "1 bar dotted"},
      {"an integer step wins over value", time::GridSeconds{1}, {{"step", -1}, {"value", "1/4"}}, "500 ms"},
      {"a fractional step leaves it to value", time::GridSeconds{1}, {{"step", 1.0}, {"value", "1/4t"}}, "1/4 note triplet"},
      {"dotted triplet", time::GridSeconds{1}, {{"value", "1/8 dotted triplet"}}, "1/8 note dotted triplet"},
      {"a trailing full stop is dotted", time::GridSeconds{1}, {{"value", " 1/8. "}}, "1/8 note dotted"},
      {"the word dotted", time::GridSeconds{1}, {{"value", "1/8 dotted"}}, "1/8 note dotted"},
      {"whole note", time::GridSeconds{1}, {{"value", "Whole Note"}}, "Whole note"},
      {"seconds below one", time::GridNote{}, {{"value", {{"seconds", 0.5}}}}, "500 ms"},
      {"seconds clamped", time::GridNote{}, {{"value", {{"seconds", 9000}}}}, "3600 seconds"},
      {"samples at least one", time::GridNote{}, {{"value", {{"samples", 0}}}}, "1 sample"},
      {"fractional frames pass on to samples", time::GridNote{}, {{"value", {{"frames", 2.5}, {"samples", 7}}}}, "7 samples"},
      {"frames", time::GridNote{}, {{"value", {{"frames", -3}}}}, "1 frame"},
      {"a timecode step", time::GridNote{}, {{"value", {{"timecode", "1/2 Frame"}}}}, "1/2 frame"},
      {"a feet+frames step", time::GridNote{}, {{"value", {{"feet_frames", "foot"}}}}, "1 foot"},
      {"samples ladder up", time::GridSamples{3}, {{"step", 1}}, "10 samples"},
      {"samples ladder down", time::GridSamples{3}, {{"step", -1}}, "2 samples"},
      {"frames ladder", time::GridFrames{10}, {{"step", 1}}, "100 frames"},
      {"timecode ladder", time::GridTimecode{time::TimecodeStep::Frame}, {{"step", 2}}, "1 second"},
      {"another format gives its default", time::GridNote{}, {{"format", "samples"}}, "100 samples"},
      {"the value's own format keeps it", time::GridSamples{7}, {{"format", "Samples"}}, "7 samples"},
      {"clips and markers keep it", time::GridSamples{7}, {{"format", "clips_markers"}}, "7 samples"},
      {"lines alone keep it", time::GridSamples{7}, {{"lines", false}}, "7 samples"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto value = parse_grid_params(c.params, c.current);
    ASSERT_TRUE(value.has_value());
    EXPECT_EQ(time::grid_value_label(*value), c.label);
  }
  EXPECT_EQ(default_grid_value(time::TimeFormat::FeetFrames), GridValue(time::GridFeetFrames{time::FeetFramesStep::Frame}));
  EXPECT_FALSE(parse_grid_params({{"value", {{"samples", 1.5}}}}, time::GridNote{}).has_value());
}

TEST(GridValues, GridAndNudgeCommandsWithFollowMain) {
  Engine engine = view_engine();
  EXPECT_EQ(track_ok(engine, "view.grid", {{"lines", false}}),
            Json({{"follow_main", false}, {"format", "bars_beats"}, {"grid", "1/16 note"}}));
  EXPECT_FALSE(engine.session().edit.grid_lines);
  EXPECT_EQ(track_ok(engine, "view.grid", {{"format", "clips_markers"}}),
            Json({{"follow_main", false}, {"format", "clips_markers"}, {"grid", "1/16 note"}}));
  EXPECT_TRUE(engine.session().edit.grid_clips_markers);
  // Following the main counter (Min:Secs) moves the grid into its format and out of clips/markers.
  EXPECT_EQ(track_ok(engine, "view.grid", {{"follow_main", true}}),
            Json({{"follow_main", true}, {"format", "min_secs"}, {"grid", "1 second"}}));
  EXPECT_EQ(track_ok(engine, "view.main_counter", {{"format", "samples"}}), Json({{"format", "Samples"}}));
  EXPECT_EQ(time::grid_value_label(engine.session().edit.grid), "100 samples");
  EXPECT_EQ(track_ok(engine, "view.grid", {{"value", "1/4"}}),
            Json({{"follow_main", false}, {"format", "bars_beats"}, {"grid", "1/4 note"}}));
  EXPECT_EQ(track_ok(engine, "view.grid_lines"), Json({{"value", true}}));

  EXPECT_EQ(track_ok(engine, "view.nudge", {{"format", "timecode"}}),
            Json({{"follow_main", false}, {"format", "timecode"}, {"nudge", "1 frame"}}));
  EXPECT_EQ(track_ok(engine, "view.nudge", {{"follow_main", true}}),
            Json({{"follow_main", true}, {"format", "samples"}, {"nudge", "100 samples"}}));
  EXPECT_EQ(track_ok(engine, "view.main_counter", {{"format", "Feet+Frames"}}), Json({{"format", "FeetFrames"}}));
  EXPECT_EQ(time::grid_value_label(engine.session().edit.nudge), "1 frame");
  EXPECT_EQ(track_ok(engine, "view.sub_counter", {{"format", "bars"}}), Json({{"format", nullptr}}));
  EXPECT_EQ(track_ok(engine, "view.sub_counter", {{"format", "bars_beats"}}), Json({{"format", "BarsBeats"}}));
  // Counter, grid and nudge changes are journaled, never undoable.
  EXPECT_TRUE(engine.undo_stack.empty());
  EXPECT_EQ(engine.journal.size(), 11u);
}

}  // namespace
}  // namespace tessaphon::engine

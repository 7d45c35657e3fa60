// The edit selection, Edit mode and tool, and clip move and mute commands, run through the
// command entry.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "session_builder.hpp"
#include "tessaphon/engine/core/engine.hpp"

namespace tessaphon::engine {
namespace {

using testing::audio_clip;
using testing::clip_layout;
using testing::ClipLayout;
using testing::track;

// Three audio tracks and a MIDI track: track 1 holds clips 11 (1,000 .. 2,000) and 12 (5,000 ..
// 6,000), track 2 clip 21 (3,000 .. 3,500), track 3 clip 31 (470,000 .. 480,000), track 4 (MIDI)
// is empty. Tracks 3 and 1 form an active edit group; sources 7 and 8 exist. Track 2, the range
// 100 .. 200, clip 21 and source 8 are selected.
Engine selection_engine(tssn::EditMode mode = tssn::EditMode::Slip) {
  auto session = tssn::new_session();
  session.next_id = 100;
  session.tracks = {track(1, {audio_clip(11, 1000, 1000), audio_clip(12, 5000, 1000)}),
                    track(2, {audio_clip(21, 3000, 500)}), track(3, {audio_clip(31, 470'000, 10'000)}),
                    track(4, {}, tssn::TrackKind::Midi)};
  tssn::Group group;
  group.id = 50;
  group.members = {3, 1};
  group.edit = true;
  group.active = true;
  session.groups.push_back(group);
  tssn::Source seven;
  seven.id = 7;
  tssn::Source eight;
  eight.id = 8;
  session.sources = {seven, eight};
  session.edit.edit_mode = mode;
  session.edit.selected_tracks = {2};
  session.edit.selection = {100, 200};
  session.edit.timeline_selection = {100, 200};
  session.edit.selected_clips = {21};
  session.edit.selected_sources = {8};
  return engine_new(std::move(session));
}

Json selection_run(Engine& engine, std::string_view name, const Json& params = Json::object()) {
  auto result = execute_command(engine, name, params);
  EXPECT_TRUE(result) << name << ": " << (result ? "" : to_text(result.error()));
  return result ? *result : Json();
}

std::string selection_refusal(Engine& engine, std::string_view name, const Json& params) {
  const auto result = execute_command(engine, name, params);
  return result ? "accepted: " + result->dump() : to_text(result.error());
}

struct SelectionView {
  tssn::Range range;
  std::vector<std::uint64_t> tracks, clips, sources;
  friend bool operator==(const SelectionView&, const SelectionView&) = default;
};

SelectionView view_of(const Engine& engine) {
  const auto& edit = engine.session().edit;
  return {edit.selection, edit.selected_tracks, edit.selected_clips, edit.selected_sources};
}

std::string selection_session_text(const Engine& engine) {
  return tssn::write_session_text(engine.session()).value();
}

TEST(EditSelectionCommands, SelectBuildsTheStateFromItsArguments) {
  struct Case {
    const char* what;
    Json params;
    SelectionView expected;
  };
  const Case cases[] = {
      {"a grouped track brings its group, in session order", {{"tracks", {3}}},
       {{100, 200}, {1, 3}, {21}, {8}}},
      {"exact ignores the group", {{"tracks", {3}}, {"exact", true}}, {{100, 200}, {3}, {21}, {8}}},
      {"exact must be the value true", {{"tracks", {3}}, {"exact", 1}}, {{100, 200}, {1, 3}, {21}, {8}}},
      {"a name finds its track", {{"track", "Track 2"}}, {{100, 200}, {2}, {21}, {8}}},
      {"a reversed range is put in order", {{"start", 5000}, {"end", 1000}}, {{1000, 5000}, {2}, {}, {}}},
      {"a start before 0 is 0", {{"start", -10}}, {{0, 0}, {2}, {}, {}}},
      {"an end before 0 is 0", {{"start", 300}, {"end", -5}}, {{0, 300}, {2}, {}, {}}},
      {"an end alone changes nothing", {{"end", 100}}, {{100, 200}, {2}, {21}, {8}}},
      {"clips span their tracks and range; unknown ids are kept",
       {{"clips", {21, 999, 12, -3, "x", 21}}},
       {{3000, 6000}, {2, 1}, {21, 999, 12, 21}, {}}},
      {"clips override the range and tracks given beside them",
       {{"tracks", {4}}, {"start", 0}, {"end", 10}, {"clips", {11}}},
       {{1000, 2000}, {1}, {11}, {}}},
      {"clips none of which exist keep the range and tracks", {{"start", 7}, {"clips", {999}}},
       {{7, 7}, {2}, {999}, {}}},
      {"an empty clip list clears the clip selection", {{"clips", Json::array()}}, {{100, 200}, {2}, {}, {}}},
      {"sources keep only those that exist", {{"sources", {9, 7, 7}}}, {{100, 200}, {2}, {}, {7, 7}}},
      {"a start clears clips and sources", {{"start", 0}}, {{0, 0}, {2}, {}, {}}},
      {"a clips value that is no array counts as absent", {{"clips", 11}}, {{100, 200}, {2}, {21}, {8}}},
  };
  for (const auto& c : cases) {
    auto engine = selection_engine();
    const auto answer = selection_run(engine, "edit.select", c.params);
    EXPECT_EQ(view_of(engine), c.expected) << c.what;
    const auto& edit = engine.session().edit;
    EXPECT_EQ(answer, (Json{{"selection", {{"end", edit.selection.end}, {"start", edit.selection.start}}},
                            {"tracks", edit.selected_tracks},
                            {"clips", edit.selected_clips},
                            {"sources", edit.selected_sources}}))
        << c.what;
    EXPECT_EQ(edit.timeline_selection, edit.selection) << c.what;
  }
}

TEST(EditSelectionCommands, SelectTakesTheSessionOnlyWhenTheStateChanges) {
  auto engine = selection_engine();
  const auto before = engine.revision();
  selection_run(engine, "edit.select", {{"tracks", {2}}});
  selection_run(engine, "edit.select", {{"end", 100}});
  EXPECT_EQ(engine.revision(), before);
  EXPECT_FALSE(engine.last_selection);
  selection_run(engine, "edit.select", {{"start", 10}, {"end", 20}});
  EXPECT_GT(engine.revision(), before);
  ASSERT_TRUE(engine.last_selection);
  EXPECT_EQ(engine.last_selection->range, (tssn::Range{100, 200}));
  const auto after = engine.revision();
  selection_run(engine, "edit.select", {{"start", 10}, {"end", 20}});
  EXPECT_EQ(engine.revision(), after);
  selection_run(engine, "edit.select_none");
  selection_run(engine, "edit.select_none");
  EXPECT_EQ(engine.revision(), after + 2);
}

TEST(EditSelectionCommands, SelectRefusalsLeaveTheStateAlone) {
  struct Case {
    Json params;
    std::string text;
  };
  const Case cases[] = {
      {{{"tracks", {"nope"}}}, "bad parameters for `edit.select`: unknown track \"nope\""},
      {{{"start", "bars_beats:x"}}, ""},
      {{{"start", 0}, {"end", Json::array()}}, ""},
  };
  for (const auto& c : cases) {
    auto engine = selection_engine();
    const auto text = selection_session_text(engine);
    const auto revision = engine.revision();
    const auto refusal = selection_refusal(engine, "edit.select", c.params);
    EXPECT_TRUE(refusal.starts_with("bad parameters for `edit.select`: ")) << refusal;
    if (!c.text.empty()) EXPECT_EQ(refusal, c.text);
    EXPECT_EQ(selection_session_text(engine), text);
    EXPECT_EQ(engine.revision(), revision);
  }
}

TEST(EditSelectionCommands, RangeCommandsMoveAndScaleTheSelection) {
  constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
  struct Case {
    const char* name;
    tssn::Range before, after;
  };
  const Case cases[] = {
      {"edit.move_selection_right", {1000, 1500}, {1500, 2000}},
      {"edit.move_selection_left", {1000, 1500}, {500, 1000}},
      {"edit.move_selection_left", {200, 700}, {0, 500}},
      {"edit.move_selection_left", {10, 10}, {9, 9}},
      {"edit.move_selection_right", {10, 11}, {11, 12}},
      {"edit.move_selection_left", {0, 0}, {0, 0}},
      {"edit.move_selection_right", {kMax - 10, kMax}, {kMax, kMax}},
      {"edit.halve_selection", {100, 105}, {100, 103}},
      {"edit.halve_selection", {100, 101}, {100, 101}},
      {"edit.double_selection", {100, 100}, {100, 100}},
      {"edit.double_selection", {100, 350}, {100, 600}},
      {"edit.double_selection", {0, kMax / 2 + 10}, {0, kMax}},
  };
  for (const auto& c : cases) {
    auto engine = selection_engine();
    engine.session_mut().edit.selection = c.before;
    const auto answer = selection_run(engine, c.name);
    EXPECT_EQ(engine.session().edit.selection, c.after) << c.name << " " << c.before.start;
    EXPECT_EQ(answer, (Json{{"selection", {{"end", c.after.end}, {"start", c.after.start}}}})) << c.name;
  }
}

TEST(EditSelectionCommands, StateCommandsReshapeTheSelection) {
  auto engine = selection_engine();
  engine.session_mut().edit.selected_tracks = {3, 1, 2};
  engine.session_mut().edit.timeline_selection = {40, 90};
  selection_run(engine, "edit.remove_selection_top");
  EXPECT_EQ(engine.session().edit.selected_tracks, (std::vector<std::uint64_t>{1, 2}));
  selection_run(engine, "edit.remove_selection_bottom");
  EXPECT_EQ(engine.session().edit.selected_tracks, (std::vector<std::uint64_t>{1}));
  selection_run(engine, "edit.selection_to_timeline");
  EXPECT_EQ(engine.session().edit.timeline_selection, (tssn::Range{100, 200}));
  engine.session_mut().edit.timeline_selection = {40, 90};
  selection_run(engine, "edit.timeline_to_selection");
  EXPECT_EQ(engine.session().edit.selection, (tssn::Range{40, 90}));
  EXPECT_EQ(selection_run(engine, "edit.select_none"), Json::object());
  EXPECT_EQ(view_of(engine), (SelectionView{{40, 40}, {}, {}, {}}));
  const auto revision = engine.revision();
  selection_run(engine, "edit.remove_selection_top");
  EXPECT_EQ(engine.revision(), revision + 1);
  EXPECT_TRUE(engine.session().edit.selected_tracks.empty());
}

TEST(EditSelectionCommands, SelectAllTakesEveryTrackUpToTheContentEnd) {
  auto engine = selection_engine();
  EXPECT_EQ(selection_run(engine, "edit.select_all"), (Json{{"end", 480'000}, {"tracks", 4}}));
  EXPECT_EQ(view_of(engine), (SelectionView{{0, 480'000}, {1, 2, 3, 4}, {21}, {8}}));
}

TEST(EditSelectionCommands, ExtendingPassesOverHiddenAndFoldedTracks) {
  struct Case {
    const char* name;
    std::vector<std::uint64_t> before, after;
  };
  // Track 2 is hidden, track 4 sits in the closed folder track 5, track 6 in the open folder 7,
  // and track 8 in a folder that does not exist.
  const Case cases[] = {
      {"edit.extend_selection_up", {3}, {1, 3}},
      {"edit.extend_selection_up", {1}, {1}},
      {"edit.extend_selection_down", {3}, {3, 5}},
      {"edit.extend_selection_down", {5, 3}, {5, 3, 6}},
      {"edit.extend_selection_down", {7}, {7, 8}},
      {"edit.extend_selection_down", {8}, {8}},
      {"edit.extend_selection_up", {}, {1}},
      {"edit.extend_selection_down", {99}, {99, 1}},
  };
  for (const auto& c : cases) {
    auto session = tssn::new_session();
    for (std::uint64_t id = 1; id <= 8; ++id) session.tracks.push_back(track(id));
    session.tracks[1].hidden = true;
    session.tracks[3].folder = 5;
    session.tracks[4].folder_open = false;
    session.tracks[5].folder = 7;
    session.tracks[7].folder = 42;
    session.edit.selected_tracks = c.before;
    auto engine = engine_new(std::move(session));
    const auto answer = selection_run(engine, c.name);
    EXPECT_EQ(engine.session().edit.selected_tracks, c.after) << c.name;
    EXPECT_EQ(answer, (Json{{"tracks", c.after}})) << c.name;
  }
}

TEST(EditModeCommands, ModeSetsTheModeAndItsMarks) {
  struct Case {
    std::vector<std::string> flags_before;
    Json params;
    std::string answer;  // the answer, or the refusal
    tssn::EditMode mode;
    std::vector<std::string> flags_after;
  };
  using M = tssn::EditMode;
  const std::string kBadMode = "bad parameters for `edit.mode`: mode must be shuffle|slip|spot|grid|relative_grid";
  const Case cases[] = {
      {{}, {{"mode", "GRID"}}, R"({"mode":"Grid","snap_to_grid":false})", M::Grid, {}},
      {{}, {{"mode", "slip"}, {"snap_to_grid", true}}, R"({"mode":"Slip","snap_to_grid":true})", M::Slip,
       {"edit.snap_to_grid"}},
      {{"edit.snap_to_grid"}, {{"mode", "slip"}}, R"({"mode":"Slip","snap_to_grid":false})", M::Slip, {}},
      {{}, {{"mode", "spot"}, {"snap_to_grid", 1}}, R"({"mode":"Spot","snap_to_grid":false})", M::Spot, {}},
      {{"edit.snap_to_grid"}, {{"mode", "grid"}, {"snap_to_grid", true}}, R"({"mode":"Grid","snap_to_grid":false})",
       M::Grid, {}},
      {{}, {{"mode", "rel_grid"}}, R"({"mode":"GridRelative","snap_to_grid":false})", M::GridRelative,
       {"edit.relative_grid"}},
      {{"edit.relative_grid"}, {{"mode", "slip"}}, R"({"mode":"Slip","snap_to_grid":false})", M::Slip,
       {"edit.relative_grid"}},
      {{"edit.relative_grid"}, {{"mode", "absolute_grid"}}, R"({"mode":"Grid","snap_to_grid":false})", M::Grid, {}},
      {{"edit.shuffle_lock"}, {{"mode", "shuffle"}}, "bad parameters for `edit.mode`: Shuffle is locked", M::Slip,
       {"edit.shuffle_lock"}},
      {{"edit.shuffle_lock"}, {{"mode", "spot"}}, R"({"mode":"Spot","snap_to_grid":false})", M::Spot,
       {"edit.shuffle_lock"}},
      {{}, {{"mode", "Shuffle"}}, R"({"mode":"Shuffle","snap_to_grid":false})", M::Shuffle, {}},
      {{}, {{"mode", "ripple"}}, kBadMode, M::Slip, {}},
      {{}, {{"mode", 1}}, kBadMode, M::Slip, {}},
      {{}, Json::object(), kBadMode, M::Slip, {}},
      {{}, {{"mode", " slip"}}, kBadMode, M::Slip, {}},
  };
  for (const auto& c : cases) {
    auto engine = selection_engine();
    for (const auto& flag : c.flags_before) engine.session_mut().edit.flags.insert(flag);
    const auto text = selection_session_text(engine);
    const auto result = execute_command(engine, "edit.mode", c.params);
    EXPECT_EQ(result ? result->dump() : to_text(result.error()), c.answer) << c.params.dump();
    EXPECT_EQ(engine.session().edit.edit_mode, c.mode) << c.params.dump();
    std::vector<std::string> marks;
    for (const auto& flag : engine.session().edit.flags) {
      if (flag.starts_with("edit.")) marks.push_back(flag);
    }
    EXPECT_EQ(marks, c.flags_after) << c.params.dump();
    if (!result) EXPECT_EQ(selection_session_text(engine), text) << c.params.dump();
  }
}

TEST(EditModeCommands, ToolTakesItsNameInAnyCase) {
  struct Case {
    Json params;
    std::string answer;
    tssn::Tool tool;
  };
  const Case cases[] = {
      {{{"tool", "Smart"}}, R"({"tool":"Smart"})", tssn::Tool::Smart},
      {{{"tool", "gRaBbEr"}}, R"({"tool":"Grabber"})", tssn::Tool::Grabber},
      {{{"tool", "hand"}}, "bad parameters for `edit.tool`: unknown tool", tssn::Tool::Zoom},
      {{{"tool", 3}}, "bad parameters for `edit.tool`: unknown tool", tssn::Tool::Zoom},
      {Json::object(), "bad parameters for `edit.tool`: unknown tool", tssn::Tool::Zoom},
  };
  for (const auto& c : cases) {
    auto engine = selection_engine();
    engine.session_mut().edit.tool = tssn::Tool::Zoom;
    const auto result = execute_command(engine, "edit.tool", c.params);
    EXPECT_EQ(result ? result->dump() : to_text(result.error()), c.answer) << c.params.dump();
    EXPECT_EQ(engine.session().edit.tool, c.tool) << c.params.dump();
  }
}

TEST(EditModeCommands, SnapAndShuffleLockDependOnTheMode) {
  struct Case {
    const char* name;
    tssn::EditMode mode;
    bool on_before;
    Json params;
    std::string answer;
  };
  using M = tssn::EditMode;
  const Case cases[] = {
      {"edit.snap_to_grid", M::Slip, false, Json::object(), R"({"flag":"edit.snap_to_grid","value":true})"},
      {"edit.snap_to_grid", M::Shuffle, true, Json::object(), R"({"flag":"edit.snap_to_grid","value":false})"},
      {"edit.snap_to_grid", M::Spot, true, {{"value", true}}, R"({"flag":"edit.snap_to_grid","value":true})"},
      {"edit.snap_to_grid", M::Grid, false, {{"value", true}},
       "bad parameters for `edit.snap_to_grid`: Grid mode always snaps"},
      {"edit.snap_to_grid", M::GridRelative, false, Json::object(),
       "bad parameters for `edit.snap_to_grid`: Grid mode always snaps"},
      {"edit.shuffle_lock", M::Slip, false, Json::object(), R"({"flag":"edit.shuffle_lock","value":true})"},
      {"edit.shuffle_lock", M::Grid, true, {{"value", false}}, R"({"flag":"edit.shuffle_lock","value":false})"},
      {"edit.shuffle_lock", M::Shuffle, true, {{"value", false}}, R"({"flag":"edit.shuffle_lock","value":false})"},
      {"edit.shuffle_lock", M::Shuffle, false, {{"value", true}},
       "bad parameters for `edit.shuffle_lock`: leave Shuffle mode before locking it"},
      {"edit.shuffle_lock", M::Shuffle, true, Json::object(),
       "bad parameters for `edit.shuffle_lock`: leave Shuffle mode before locking it"},
      {"edit.shuffle_lock", M::Shuffle, true, {{"value", 0}},
       "bad parameters for `edit.shuffle_lock`: leave Shuffle mode before locking it"},
  };
  for (const auto& c : cases) {
    auto engine = selection_engine(c.mode);
    const std::string flag = c.name;
    if (c.on_before) engine.session_mut().edit.flags.insert(flag);
    const auto revision = engine.revision();
    const auto result = execute_command(engine, c.name, c.params);
    EXPECT_EQ(result ? result->dump() : to_text(result.error()), c.answer) << c.name << c.params.dump();
    const bool on = result ? (*result)["value"].get<bool>() : c.on_before;
    EXPECT_EQ(engine.session().edit.flags.contains(flag), on) << c.name << c.params.dump();
    if (!result) EXPECT_EQ(engine.revision(), revision);
  }
}

TEST(EditMoveCommands, MovesInTheFreeModesStopAtZero) {
  struct Case {
    const char* what;
    Json params;
    std::string answer;
    ClipLayout track1;
  };
  const Case cases[] = {
      {"a leftward move stops the earliest clip at 0", {{"clips", {11, 12}}, {"by", -3000}},
       R"({"by":-1000,"moved":2})", {{11, 0, 1000}, {12, 4000, 1000}}},
      {"to places the first clip", {{"clips", {12, 11}}, {"to", 1500}}, R"({"by":500,"moved":2})",
       {{11, 1500, 1000}, {12, 5500, 1000}}},
      {"seconds are positions too", {{"clips", {11}}, {"by", {{"seconds", 0.5}}}}, R"({"by":24000,"moved":1})",
       {{12, 5000, 1000}, {11, 25000, 1000}}},
      {"no delta moves nothing", {{"clips", {11}}}, R"({"by":0,"moved":0})", {{11, 1000, 1000}, {12, 5000, 1000}}},
      {"selected clips are the default", Json::object(), R"({"by":0,"moved":0})",
       {{11, 1000, 1000}, {12, 5000, 1000}}},
  };
  for (const auto& c : cases) {
    auto engine = selection_engine();
    const auto result = execute_command(engine, "edit.move_clips", c.params);
    EXPECT_EQ(result ? result->dump() : to_text(result.error()), c.answer) << c.what;
    EXPECT_EQ(clip_layout(engine.session(), 0), c.track1) << c.what;
  }
}

TEST(EditMoveCommands, AClipAlreadyBeforeZeroCountsAsAtZero) {
  struct Case {
    std::int64_t by;
    std::string answer;
    ClipLayout layout;
  };
  const Case cases[] = {
      {-100, R"({"by":0,"moved":0})", {{11, -500, 1000}, {12, 5000, 1000}}},
      {-6000, R"({"by":0,"moved":0})", {{11, -500, 1000}, {12, 5000, 1000}}},
      {300, R"({"by":300,"moved":2})", {{11, -200, 1000}, {12, 5300, 1000}}},
  };
  for (const auto& c : cases) {
    auto engine = selection_engine();
    engine.session_mut().tracks[0].playlists[0].clips.mut()[0].start = -500;
    const auto result = execute_command(engine, "edit.move_clips", {{"clips", {11, 12}}, {"by", c.by}});
    EXPECT_EQ(result ? result->dump() : to_text(result.error()), c.answer) << c.by;
    EXPECT_EQ(clip_layout(engine.session(), 0), c.layout) << c.by;
  }
}

TEST(EditMoveCommands, TrackArgumentShiftsEveryTrackByTheSameRows) {
  auto engine = selection_engine();
  const auto answer = selection_run(engine, "edit.move_clips", {{"clips", {11, 21}}, {"track", 2}});
  EXPECT_EQ(answer, (Json{{"by", 0}, {"moved", 2}}));
  EXPECT_EQ(clip_layout(engine.session(), 0), (ClipLayout{{12, 5000, 1000}}));
  EXPECT_EQ(clip_layout(engine.session(), 1), (ClipLayout{{11, 1000, 1000}}));
  EXPECT_EQ(clip_layout(engine.session(), 2), (ClipLayout{{21, 3000, 500}, {31, 470'000, 10'000}}));
  EXPECT_EQ(engine.session().edit.selected_clips, (std::vector<std::uint64_t>{11, 21}));

  const std::string kCantLand =
      "bad parameters for `edit.move_clips`: the clips can't land there: past the last track, or on a track that "
      "can't hold them";
  struct Case {
    Json params;
    std::string text;
  };
  const Case refusals[] = {
      {{{"clips", {21}}, {"track", 4}}, kCantLand},
      {{{"clips", {11, 31}}, {"track", 2}}, kCantLand},
      {{{"clips", {999}}, {"track", 2}}, kCantLand},
      {{{"clips", {11}}, {"track", "nowhere"}}, ""},
      {{{"clips", {11}}, {"by", "x"}}, ""},
      {{{"clips", Json::array()}, {"by", 5}}, "bad parameters for `edit.move_clips`: no clips"},
  };
  for (const auto& c : refusals) {
    auto fresh = selection_engine();
    fresh.session_mut().edit.selected_clips.clear();
    fresh.session_mut().edit.selected_tracks.clear();
    const auto text = selection_session_text(fresh);
    const auto revision = fresh.revision();
    const auto refusal = selection_refusal(fresh, "edit.move_clips", c.params);
    EXPECT_TRUE(refusal.starts_with("bad parameters for `edit.move_clips`: ")) << refusal;
    if (!c.text.empty()) EXPECT_EQ(refusal, c.text) << c.params.dump();
    EXPECT_EQ(selection_session_text(fresh), text) << c.params.dump();
    EXPECT_EQ(fresh.revision(), revision);
  }
}

TEST(EditMoveCommands, GridModesSnapTheSyncPointOfATargetedMoveOnly) {
  struct Case {
    tssn::EditMode mode;
    Json params;
    std::string answer;
    std::int64_t start;
  };
  using M = tssn::EditMode;
  // Clip 12 starts at 5,000 with its sync point 300 in; the grid is every 1,000 samples.
  const Case cases[] = {
      {M::Grid, {{"clips", {12}}, {"to", 10'400}}, R"({"by":5700,"moved":1})", 10'700},
      {M::Grid, {{"clips", {12}}, {"by", 5'400}}, R"({"by":5400,"moved":1})", 10'400},
      {M::Slip, {{"clips", {12}}, {"to", 10'400}}, R"({"by":5400,"moved":1})", 10'400},
  };
  for (const auto& c : cases) {
    auto engine = selection_engine(c.mode);
    engine.session_mut().edit.grid = time::GridSamples{1000};
    engine.session_mut().tracks[0].playlists[0].clips.mut()[1].sync_point = 300;
    const auto result = execute_command(engine, "edit.move_clips", c.params);
    EXPECT_EQ(result ? result->dump() : to_text(result.error()), c.answer) << c.params.dump();
    EXPECT_EQ(std::get<1>(clip_layout(engine.session(), 0).back()), c.start) << c.params.dump();
  }
}

TEST(EditMoveCommands, LockedClipsStayAndToAnswersItsPosition) {
  auto engine = selection_engine();
  for (auto& clip : engine.session_mut().tracks[0].playlists[0].clips.mut()) clip.time_locked = true;
  const auto answer = selection_run(engine, "edit.move_clips", {{"clips", {12, 11}}, {"to", 9000}});
  EXPECT_EQ(answer, (Json{{"by", 9000}, {"moved", 0}}));
  EXPECT_EQ(clip_layout(engine.session(), 0), (ClipLayout{{11, 1000, 1000}, {12, 5000, 1000}}));
  EXPECT_EQ(engine.session().edit.selected_clips, (std::vector<std::uint64_t>{12, 11}));
}

TEST(EditMoveCommands, ShuffleMoveIsUndoneToTheSameText) {
  auto engine = selection_engine(tssn::EditMode::Shuffle);
  const auto text = selection_session_text(engine);
  const auto answer = selection_run(engine, "edit.move_clips", {{"clips", {11}}, {"by", -5000}});
  EXPECT_EQ(answer["by"], -5000);
  EXPECT_EQ(answer["moved"], 1);
  EXPECT_NE(selection_session_text(engine), text);
  selection_run(engine, "edit.undo");
  EXPECT_EQ(selection_session_text(engine), text);
}

TEST(EditMuteCommands, MuteTogglesTheListedClipsTogether) {
  auto engine = selection_engine();
  auto& clips = engine.session_mut().tracks[0].playlists[0].clips.mut();
  clips[1].muted = true;
  engine.session_mut().tracks[2].playlists[0].clips.mut()[0].muted = true;
  const Json params{{"clips", {12, 11, 31, 999}}};
  EXPECT_EQ(selection_run(engine, "edit.mute_clips", params), (Json{{"clips", 4}, {"muted", true}}));
  const auto muted = [&](std::size_t track, std::size_t index) {
    return engine.session().tracks[track].playlists[0].clips.get()[index].muted;
  };
  EXPECT_TRUE(muted(0, 0) && muted(0, 1) && muted(2, 0));
  EXPECT_FALSE(muted(1, 0));
  EXPECT_EQ(selection_run(engine, "edit.mute_clips", params), (Json{{"clips", 4}, {"muted", false}}));
  EXPECT_FALSE(muted(0, 0) || muted(0, 1) || muted(2, 0));
  const auto revision = engine.revision();
  EXPECT_EQ(selection_run(engine, "edit.mute_clips", {{"clips", {999}}}), (Json{{"clips", 1}, {"muted", false}}));
  EXPECT_EQ(engine.revision(), revision + 1);
  selection_run(engine, "edit.undo");
  selection_run(engine, "edit.undo");
  EXPECT_TRUE(muted(0, 0) && muted(0, 1) && muted(2, 0));
}

}  // namespace
}  // namespace tessaphon::engine

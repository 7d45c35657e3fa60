// The edit family run through the command entry as every caller runs it.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "session_builder.hpp"
#include "tessaphon/engine/catalog/command_catalog.hpp"
#include "tessaphon/engine/core/engine.hpp"

namespace tessaphon::engine {
namespace {

using testing::audio_clip;
using testing::clip_layout;
using testing::ClipLayout;
using testing::track;

Json run_edit(Engine& engine, std::string_view name, const Json& params = Json::object()) {
  auto result = execute_command(engine, name, params);
  EXPECT_TRUE(result) << name << ": " << (result ? "" : to_text(result.error()));
  return result ? *result : Json();
}

// Two audio tracks: track 1 with clips at 0 (1,000 long) and 2,000 (1,000 long), track 2 empty;
// track 1 selected with the range 500 .. 2,500.
Engine edit_engine(tssn::EditMode mode = tssn::EditMode::Slip) {
  auto session = tssn::new_session();
  session.next_id = 100;
  session.tracks = {track(1, {audio_clip(1, 0, 1000), audio_clip(2, 2000, 1000)}), track(2)};
  session.edit.edit_mode = mode;
  session.edit.selected_tracks = {1};
  session.edit.selection = {500, 2500};
  return engine_new(std::move(session));
}

std::string session_text(const Engine& engine) { return tssn::write_session_text(engine.session()).value(); }

TEST(EditCommands, TableHoldsTheFamilyInOrder) {
  const auto rows = edit_command_list();
  ASSERT_EQ(rows.size(), 55u);
  struct Row {
    std::size_t index;
    std::string_view id, title, shortcut, menu;
    bool undoable;
  };
  const Row expected[] = {
      {0, "edit.undo", "Undo", "Cmd+Z", "Edit > Undo", false},
      {2, "edit.restore_last_selection", "Restore Last Selection", "Cmd+Alt+Z", "Edit > Restore Last Selection", false},
      {3, "edit.cut", "Cut", "Cmd+X", "Edit > Cut", true},
      {4, "edit.copy", "Copy", "Cmd+C", "Edit > Copy", false},
      {7, "edit.cut_clip_gain", "Clip Gain", "Cmd+Ctrl+X", "Edit > Cut Special > Clip Gain", true},
      {13, "edit.paste_repeat_to_fill", "Repeat to Fill Selection", "Cmd+Alt+V",
       "Edit > Paste Special > Repeat to Fill Selection", true},
      {20, "edit.move_selection_right", "Move Edit Right", "Cmd+Alt+'", "Edit > Selection > Move Edit Right", false},
      {31, "edit.separate", "At Selection", "Cmd+E", "Edit > Separate > At Selection", true},
      {41, "edit.copy_to_new_playlist", "New Playlist", "Alt+Shift+Down", "Edit > Copy Selection to... > New Playlist",
       true},
      {48, "edit.mode", "Edit Mode", "F1-F4, Alt+1-4, `", "Edit Mode", false},
      {54, "edit.consolidate", "Consolidate", "Alt+Shift+3", "Edit > Consolidate", true},
  };
  for (const auto& row : expected) {
    const auto& spec = rows[row.index];
    EXPECT_EQ(spec.id, row.id);
    EXPECT_EQ(spec.title, row.title) << row.id;
    EXPECT_EQ(spec.shortcut.value_or(""), row.shortcut) << row.id;
    EXPECT_EQ(menu_item_text(spec), row.menu) << row.id;
    EXPECT_EQ(spec.undoable, row.undoable) << row.id;
  }
  for (const auto& spec : rows) {
    EXPECT_TRUE(spec.journaled && !spec.view_only) << spec.id;
    ASSERT_NE(find_command(spec.id), nullptr) << spec.id;
    EXPECT_EQ(find_command(spec.id)->run, spec.run) << spec.id;
  }
}

TEST(EditCommands, RefusalsLeaveSessionRevisionAndClipboardAlone) {
  struct Case {
    const char* name;
    Json params;
    std::string text;
  };
  const Case cases[] = {
      {"edit.cut", {{"tracks", {1}}, {"start", 700}, {"end", 700}}, "bad parameters for `edit.cut`: selection is empty"},
      {"edit.copy", {{"tracks", {99}}, {"start", 0}, {"end", 10}}, ""},
      {"edit.trim_clip", {{"clip", 1}}, "bad parameters for `edit.trim_clip`: pass `start` and/or `end`"},
      {"edit.trim_clip", {{"clip", 77}, {"end", 5}},
       "bad parameters for `edit.trim_clip`: no such clip, or it is edit-locked"},
      {"edit.restore_last_selection", {{"tracks", {1}}},
       "bad parameters for `edit.restore_last_selection`: no previous selection to restore"},
      {"edit.cut_clip_gain", {{"tracks", {1}}, {"start", 10}, {"end", 10}},
       "bad parameters for `edit.cut_clip_gain`: the selection is empty"},
      {"edit.fades_create", {{"shape", "round"}},
       "bad parameters for `edit.fades_create`: shape must be linear|equal power|s-curve|exponential|logarithmic"},
  };
  for (const auto& c : cases) {
    auto engine = edit_engine();
    run_edit(engine, "edit.copy", {{"tracks", {1}}, {"start", 0}, {"end", 100}});
    const auto text = session_text(engine);
    const auto revision = engine.revision();
    const auto clipboard = engine.clipboard;
    const auto result = execute_command(engine, c.name, c.params);
    ASSERT_FALSE(result) << c.name;
    if (!c.text.empty()) {
      EXPECT_EQ(to_text(result.error()), c.text) << c.name;
    }
    EXPECT_EQ(session_text(engine), text) << c.name;
    EXPECT_EQ(engine.revision(), revision) << c.name;
    EXPECT_EQ(engine.clipboard, clipboard) << c.name;
  }
}

TEST(EditCommands, ShuffleRefusalOfAPasteRollsBackEveryTrack) {
  auto engine = edit_engine(tssn::EditMode::Shuffle);
  run_edit(engine, "edit.copy", {{"tracks", {1}}, {"start", 0}, {"end", 500}});
  // Track 2 gets a crossfade at 300; track 1 would take the paste first.
  auto& session = engine.session_mut();
  session.tracks[1].playlists[0].clips = {audio_clip(7, 0, 500), audio_clip(8, 200, 500)};
  const auto text = session_text(engine);
  const auto result = execute_command(engine, "edit.paste", {{"tracks", {1, 2}}, {"at", 300}});
  ASSERT_FALSE(result);
  EXPECT_EQ(to_text(result.error()), "bad parameters for `edit.paste`: can't make room inside a crossfade");
  EXPECT_EQ(session_text(engine), text);
}

TEST(EditCommands, CutPasteAndUndoGiveTheSessionBackExactly) {
  for (const auto mode : {tssn::EditMode::Slip, tssn::EditMode::Shuffle}) {
    auto engine = edit_engine(mode);
    const auto before = session_text(engine);
    EXPECT_EQ(run_edit(engine, "edit.cut"), (Json{{"clips", 2}, {"length", 2000}}));
    EXPECT_EQ(engine.session().edit.selection, (tssn::Range{500, 500}));
    EXPECT_EQ(engine.clipboard.cut_at, std::optional<std::int64_t>{500});
    const ClipLayout after_cut = mode == tssn::EditMode::Shuffle ? ClipLayout{{1, 0, 500}, {101, 500, 500}}
                                                                 : ClipLayout{{1, 0, 500}, {101, 2500, 500}};
    EXPECT_EQ(clip_layout(engine.session()), after_cut);
    EXPECT_EQ(run_edit(engine, "edit.paste", {{"tracks", {2}}, {"at", 0}}), (Json{{"pasted", 2}}));
    EXPECT_EQ(clip_layout(engine.session(), 1).size(), 2u);
    EXPECT_EQ(run_edit(engine, "edit.undo"), (Json{{"undone", true}}));
    EXPECT_EQ(run_edit(engine, "edit.undo"), (Json{{"undone", true}}));
    EXPECT_EQ(session_text(engine), before);
    // The clipboard outlives undo, redo and the replacement of the session.
    const auto board = engine.clipboard;
    run_edit(engine, "edit.redo");
    engine.replace_session(tssn::new_session());
    EXPECT_EQ(engine.clipboard, board);
  }
}

TEST(EditCommands, CopyKeepsEmptyListsAndPasteCyclesThem) {
  auto engine = edit_engine();
  auto& session = engine.session_mut();
  session.tracks.push_back(track(3));
  EXPECT_EQ(run_edit(engine, "edit.copy", {{"tracks", {1, 2}}, {"start", 0}, {"end", 1000}}),
            (Json{{"clips", 1}, {"length", 1000}}));
  EXPECT_EQ(engine.clipboard.clips.size(), 2u);
  // Targets take lists 0, 1 (empty) and 0 again.
  EXPECT_EQ(run_edit(engine, "edit.paste", {{"tracks", {2, 3, 1}}, {"at", 5000}}), (Json{{"pasted", 2}}));
  EXPECT_EQ(clip_layout(engine.session(), 1), (ClipLayout{{100, 5000, 1000}}));
  EXPECT_TRUE(clip_layout(engine.session(), 2).empty());
  EXPECT_EQ(std::get<1>(clip_layout(engine.session(), 0).back()), 5000);
  EXPECT_EQ(engine.session().edit.selection, (tssn::Range{5000, 6000}));
}

TEST(EditCommands, ClipboardKeepsAutoNamesAcrossSessions) {
  auto engine = edit_engine();
  auto& session = engine.session_mut();
  auto clip = audio_clip(5, 0, 1000);
  clip.auto_name = 40;
  session.tracks[1].playlists[0].clips = {clip};
  session.auto_names[40] = {"Vox", 3, 0, "", 0x1234};
  run_edit(engine, "edit.copy", {{"tracks", {2}}, {"start", 0}, {"end", 1000}});
  ASSERT_EQ(engine.clipboard.auto_names.count(40), 1u);
  auto fresh = tssn::new_session();
  fresh.next_id = 500;
  fresh.tracks = {track(9)};
  engine.replace_session(std::move(fresh));
  EXPECT_EQ(run_edit(engine, "edit.paste", {{"tracks", {9}}, {"at", 0}}), (Json{{"pasted", 1}}));
  const auto& pasted = engine.session().tracks[0].playlists[0].clips.at(0);
  ASSERT_TRUE(pasted.auto_name);
  const auto& rule = engine.session().auto_names.at(*pasted.auto_name);
  EXPECT_EQ(rule.name, "Vox");
  EXPECT_EQ(rule.id, 0x1234u);
  EXPECT_EQ(engine.clipboard.auto_names.count(*pasted.auto_name), 1u);  // stored back rekeyed
}

TEST(EditCommands, RepeatToFillTilesAndCutsTheLastCopy) {
  struct Case {
    std::int64_t start, end, length;
    std::size_t repeats;
  };
  const Case cases[] = {{0, 2500, 1000, 3}, {0, 0, 1000, 0}, {0, 20000, 0, 10000}};
  for (const auto& c : cases) {
    auto engine = edit_engine();
    run_edit(engine, "edit.copy", {{"tracks", {2}}, {"start", 0}, {"end", 1000}});
    engine.clipboard.clips = {{audio_clip(1, 0, std::max<std::int64_t>(c.length, 1))}};
    engine.clipboard.length = c.length;
    auto& session = engine.session_mut();
    session.edit.selected_tracks = {2};
    session.edit.selection = {c.start, c.end};
    EXPECT_EQ(run_edit(engine, "edit.paste_repeat_to_fill"), (Json{{"repeats", c.repeats}}));
    const auto layout = clip_layout(engine.session(), 1);
    ASSERT_EQ(layout.size(), c.repeats);
    if (c.repeats == 3) {
      EXPECT_EQ(std::get<2>(layout.back()), 500);
    }
  }
}

TEST(EditCommands, SeparateHealTrimAndFadesAnswerCounts) {
  struct Case {
    const char* name;
    Json params;
    Json answer;
  };
  const Case cases[] = {
      {"edit.separate", {{"tracks", {1}}, {"at", 500}}, {{"separated", 1}}},
      {"edit.separate", Json::object(), {{"separated", 2}}},
      {"edit.separate_on_grid", {{"tracks", {1}}, {"start", 0}, {"end", 3000}}, {{"separated", 0}}},
      {"edit.separate_at_transients", Json::object(), {{"separated", 0}}},
      {"edit.heal", Json::object(), {{"healed", 0}}},
      {"edit.trim_to_selection", Json::object(), {{"trimmed", 2}}},
      {"edit.trim_start_to_insertion", {{"at", 2500}}, {{"trimmed", 1}}},
      {"edit.trim_end_to_insertion", {{"at", 2500}}, {{"trimmed", 1}}},
      {"edit.trim_clip", {{"clip", 2}, {"end", 2100}}, {{"start", 2000}, {"end", 2100}}},
      {"edit.fades_create", {{"shape", "S-curve"}}, {{"fades", 2}}},
      {"edit.fades_delete", Json::object(), {{"deleted", 0}}},
      {"edit.clear", Json::object(), {{"removed", 2}}},
  };
  for (const auto& c : cases) {
    auto engine = edit_engine();
    EXPECT_EQ(run_edit(engine, c.name, c.params), c.answer) << c.name << " " << c.params.dump();
  }
}

TEST(EditCommands, SeparateOnGridRefusesTooManyBoundaries) {
  auto engine = edit_engine();
  engine.session_mut().edit.grid = time::GridSamples{1};
  const auto result = execute_command(engine, "edit.separate_on_grid", {{"tracks", {1}}, {"start", 0}, {"end", 20000}});
  ASSERT_FALSE(result);
  EXPECT_EQ(to_text(result.error()),
            "bad parameters for `edit.separate_on_grid`: the range contains more than 10,000 grid boundaries");
}

TEST(EditCommands, RestoreLastSelectionTogglesAndDropsDeletedTracks) {
  auto engine = edit_engine();
  auto& session = engine.session_mut();
  session.edit.selected_tracks = {1, 2};
  session.edit.selection = {0, 100};
  engine.last_selection = LastSelection{{0, 100}, {1, 2}};
  // A command that changes the selection leaves the old one in memory.
  run_edit(engine, "edit.cut", {{"tracks", {1}}, {"start", 0}, {"end", 100}});
  EXPECT_EQ(engine.last_selection, (LastSelection{{0, 100}, {1, 2}}));
  engine.session_mut().tracks.pop_back();
  EXPECT_EQ(run_edit(engine, "edit.restore_last_selection"), (Json{{"selection", {{"end", 100}, {"start", 0}}}}));
  EXPECT_EQ(engine.session().edit.selected_tracks, (std::vector<std::uint64_t>{1}));
  EXPECT_EQ(run_edit(engine, "edit.restore_last_selection"), (Json{{"selection", {{"end", 0}, {"start", 0}}}}));
}

TEST(EditCommands, UndoWithoutStepsIsRefusedOrAnswersFalse) {
  auto engine = edit_engine();
  const auto refused = execute_command(engine, "edit.undo", Json::object());
  ASSERT_FALSE(refused);
  EXPECT_EQ(to_text(refused.error()), "`edit.undo` is not available: nothing to undo");
  EXPECT_EQ(run_edit(engine, "edit.undo", {{"tracks", {1}}}), (Json{{"undone", false}}));
  EXPECT_EQ(run_edit(engine, "edit.redo", {{"tracks", {1}}}), (Json{{"redone", false}}));
}

}  // namespace
}  // namespace tessaphon::engine

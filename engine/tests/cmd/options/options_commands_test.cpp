// The Options menu and session setup rows, run through the command entry as every caller runs them.
#include "tessaphon/engine/cmd/options/options_commands.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "tessaphon/engine/catalog/command_catalog.hpp"
#include "tessaphon/engine/core/engine.hpp"
#include "tessaphon/tssn/document.hpp"
#include "tessaphon/tssn/session.hpp"

namespace tessaphon::engine {
namespace {

Engine options_engine() {
  auto session = tssn::new_session();
  session.sample_rate = 48000;
  return engine_new(std::move(session));
}

Json answer(Engine& engine, std::string_view name, const Json& params = Json::object()) {
  auto result = execute_command(engine, name, params);
  EXPECT_TRUE(result) << name << ": " << (result ? "" : to_text(result.error()));
  return result ? *result : Json();
}

TEST(OptionsCommands, RowsAreJournaledAndOnlyTheSessionSetupIsAnUndoStep) {
  const auto rows = options_command_list();
  ASSERT_EQ(rows.size(), 27u);
  EXPECT_EQ(rows[0].id, "options.loop_record");
  EXPECT_EQ(rows[23].id, "options.post_roll");
  EXPECT_EQ(rows[26].id, "setup.reset_edit_state");
  for (const auto& row : rows) {
    EXPECT_TRUE(row.journaled && !row.view_only) << row.id;
    EXPECT_EQ(row.undoable, row.id == "setup.session") << row.id;
    EXPECT_EQ(find_command(row.id)->run, row.run) << row.id;
  }
  EXPECT_EQ(menu_item_text(*find_command("options.scrolling")), "Options > Edit Window Scrolling > Edit Window Scrolling");
  EXPECT_EQ(find_command("options.ruvudizidu")->shortcut, "Cmd+Shift+T");
  EXPECT_TRUE(find_command("options.countoff")->menu.empty());
  EXPECT_EQ(find_command("setup.session")->shortcut, "Cmd+2");
}

TEST(OptionsCommands, AnswersInOrderFromANewSession) {
  struct Step {
    const char* command;
    Json params;
    Json expected;
  };
  const Step steps[] = {
      {"options.link_timeline_edit", Json::object(), {{"value", false}}},  // on in a new session
      {"options.loop_record", Json::object(), {{"value", true}}},
      {"options.click", {{"value", 1}}, {{"value", true}}},  // a number toggles
      {"options.click", {{"value", true}}, {{"value", true}}},
      {"options.click", {{"value", nullptr}}, {{"value", false}}},
      {"options.ruvudizidu", Json::object(), {{"record_mode", "ruvudizidu"}}},
      {"options.destructive_record", Json::object(), {{"record_mode", "destructive"}}},
      {"options.destructive_record", Json::object(), {{"record_mode", "normal"}}},
      {"options.destructive_record", {{"value", true}}, {{"record_mode", "destructive"}}},
      {"options.ruvudizidu", {{"value", false}}, {{"record_mode", "normal"}}},
      {"options.scrolling", {{"mode", "after_playback"}}, {{"mode", "after_playback"}}},
      {"options.solo_mode", Json::object(), {{"mode", "sip"}}},
      {"options.solo_mode", {{"mode", "pfl"}, {"latch", true}}, {{"mode", "pfl"}}},
      {"options.solo_mode", {{"mode", "afl"}, {"xor", true}}, {{"mode", "afl+xor"}}},
      {"options.solo_mode", {{"mode", "anything"}, {"xor", 1}}, {{"mode", "anything"}}},
      {"options.keyboard_focus", Json::object(), {{"focus", "none"}}},
      {"options.keyboard_focus", {{"focus", 3}}, {{"focus", "commands"}}},
      {"options.keyboard_focus", {{"focus", "groups"}}, {{"focus", "groups"}}},
      {"options.pre_roll", Json::object(), {{"pre_roll", 0}}},
      {"options.pre_roll", {{"length", -48000}}, {{"pre_roll", 0}}},
      {"options.pre_roll", {{"length", {{"seconds", 2}}}}, {{"pre_roll", 96000}}},
      {"options.post_roll", {{"length", 480}}, {{"post_roll", 480}}},
  };
  Engine engine = options_engine();
  for (const auto& step : steps) {
    const auto revision = engine.revision();
    EXPECT_EQ(answer(engine, step.command, step.params), step.expected) << step.command << " " << step.params;
    EXPECT_GT(engine.revision(), revision) << step.command;
  }
  const auto& edit = engine.session().edit;
  EXPECT_FALSE(edit.link_timeline_edit);
  EXPECT_TRUE(edit.loop_record);
  EXPECT_EQ(edit.scrolling, "after_playback");
  EXPECT_EQ(edit.keyboard_focus, "groups");
  EXPECT_EQ(edit.pre_roll, 96000);
  EXPECT_TRUE(engine.undo_stack.empty());
}

TEST(OptionsCommands, RefusalsSayWhyAndChangeNothing) {
  struct Case {
    const char* command;
    Json params;
    const char* sentence;
  };
  const Case cases[] = {
      {"options.scrolling", {{"mode", "Page"}}, "bad parameters for `options.scrolling`: unknown mode"},
      {"options.scrolling", Json::object(), "bad parameters for `options.scrolling`: unknown mode"},
      {"options.keyboard_focus", {{"focus", "Clips"}}, "bad parameters for `options.keyboard_focus`: unknown focus `Clips`"},
      {"options.pre_roll", {{"length", true}}, "bad parameters for `options.pre_roll`: `length` must be samples, {seconds}, or a time string"},
      {"setup.session", {{"frame_rate", "29.97DF"}}, "bad parameters for `setup.session`: unknown frame rate"},
      {"setup.session", {{"frame_rate", "30"}, {"bit_depth", 8}}, "bad parameters for `setup.session`: bit_depth must be 16, 24 or 32f"},
      {"setup.session", {{"bit_depth", 24.0}}, "bad parameters for `setup.session`: bit_depth must be 16, 24 or 32f"},
      {"setup.session", {{"bit_depth", "2"}}, "bad parameters for `setup.session`: bit_depth must be 16, 24 or 32f"},
  };
  for (const auto& c : cases) {
    Engine engine = options_engine();
    const auto before = tssn::to_json_text(engine.session());
    const auto revision = engine.revision();
    const auto result = execute_command(engine, c.command, c.params);
    ASSERT_FALSE(result) << c.command << " " << c.params;
    EXPECT_EQ(to_text(result.error()), c.sentence);
    EXPECT_EQ(tssn::to_json_text(engine.session()), before) << c.command;
    EXPECT_EQ(engine.revision(), revision) << c.command;
  }
}

TEST(SetupSession, ReadsRatesAndDepthsLooselyAndIsOneUndoStep) {
  struct Case {
    Json params;
    const char* frame_rate;
    const char* bit_depth;
  };
  const Case cases[] = {
      {{{"frame_rate", "29.97 drop"}}, "29.97 Drop", "Int24"},
      {{{"frame_rate", 25}}, "30", "Int24"},  // not a text: left alone
      {{{"bit_depth", 24}}, "30", "Int24"},
      {{{"bit_depth", "16"}}, "30", "Int16"},
      {{{"bit_depth", "32F"}}, "30", "Float32"},
      {{{"bit_depth", 320}}, "30", "Float32"},
      {Json::object(), "30", "Int24"},
  };
  for (const auto& c : cases) {
    Engine engine = options_engine();
    const Json expected = {{"frame_rate", c.frame_rate}, {"bit_depth", c.bit_depth}, {"sample_rate", 48000}};
    EXPECT_EQ(answer(engine, "setup.session", c.params), expected) << c.params;
    ASSERT_EQ(engine.undo_stack.size(), 1u);
    EXPECT_EQ(engine.undo_stack.back().title, "Session");
  }
  Engine engine = options_engine();
  answer(engine, "setup.session", {{"name", ""}, {"timecode_start", -4800}});
  EXPECT_EQ(engine.session().name, "");
  EXPECT_EQ(engine.session().timecode_start, -4800);
}

TEST(SetupResetEditState, RestoresTheSettingsButKeepsSelectionsAndPerObjectEntries) {
  Engine engine = options_engine();
  answer(engine, "options.click", {{"value", true}});
  {
    tssn::EditState& edit = engine.session_mut().edit;
    edit.selected_tracks = {7, 3};
    edit.selection = {100, 200};
    edit.playhead = 150;
    edit.flags = {"object.12", "show_grid", "clip_fx.bypass.4"};
    edit.values = {{"rtp.3.velocity", 10.0},   {"clip.len0.9", 4800.0}, {"playlist.target.2", 1.0},
                   {"elastic.", 1.0},         {"clip.bpm.x", 120.0},   {"zoom.factor", 2.0},
                   {"clip_fx.5.gain", -3.0}};
  }
  EXPECT_EQ(answer(engine, "setup.reset_edit_state"), Json::object());
  const auto& edit = engine.session().edit;
  EXPECT_FALSE(edit.click);
  EXPECT_EQ(edit.playhead, 0);
  EXPECT_EQ(edit.selected_tracks, (std::vector<std::uint64_t>{7, 3}));
  EXPECT_EQ(edit.selection, (tssn::Range{100, 200}));
  auto flags = tssn::default_edit_state().flags;  // a new session's own flags, "show_grid" gone
  flags.insert({"clip_fx.bypass.4", "object.12"});
  EXPECT_EQ(edit.flags, flags);
  const std::map<std::string, double, std::less<>> kept = {
      {"clip.len0.9", 4800.0}, {"clip_fx.5.gain", -3.0}, {"playlist.target.2", 1.0}, {"rtp.3.velocity", 10.0}};
  EXPECT_EQ(edit.values, kept);
  EXPECT_TRUE(engine.undo_stack.empty());

  const Json preferences = answer(engine, "setup.preferences");
  EXPECT_EQ(preferences["edit"]["loop_record"], false);
  EXPECT_EQ(preferences["edit"]["selection"], (Json{{"start", 100}, {"end", 200}}));
}

}  // namespace
}  // namespace tessaphon::engine

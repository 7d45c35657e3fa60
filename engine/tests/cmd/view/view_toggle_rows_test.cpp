// The view switch rows through the engine's command entry.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "cmd/track/track_fixture.hpp"
#include "tessaphon/engine/catalog/command_catalog.hpp"
#include "tessaphon/engine/cmd/view/ruler_order.hpp"

namespace tessaphon::engine {
namespace {

using testing::track_ok;
using Names = std::vector<std::string>;

Names flags_of(const Engine& engine) { return Names(engine.session().edit.flags.begin(), engine.session().edit.flags.end()); }

TEST(ViewToggleRows, EightyRowsJournaledButNeverUndoable) {
  const auto rows = view_toggle_command_list();
  ASSERT_EQ(rows.size(), 80u);
  EXPECT_EQ(rows.front().id, "view.edit_comments");
  EXPECT_EQ(rows.back().id, "view.flags");
  for (const auto& row : rows) {
    EXPECT_FALSE(row.undoable) << row.id;
    EXPECT_FALSE(row.view_only) << row.id;
    EXPECT_EQ(row.journaled, row.id != "view.flags") << row.id;
  }
  const CommandSpec* ruler_lines = find_command("view.marker_ruler_lines");
  ASSERT_NE(ruler_lines, nullptr);
  EXPECT_EQ(menu_item_text(*ruler_lines), "View > Marker Displays > Ruler Lines");
  EXPECT_EQ(ruler_lines->params, "{value?: bool} (toggles when omitted)");
}

TEST(ViewToggleRows, TogglesSelectsAndListsChangeOnlyTheirFlags) {
  struct Step {
    const char* command;
    Json params;
    Json answer;
  };
  const Step steps[] = {
      {"view.edit_comments", Json::object(), {{"flag", "edit_view.comments"}, {"value", true}}},
      {"view.edit_comments", {{"value", "yes"}}, {{"flag", "edit_view.comments"}, {"value", false}}},
      {"view.edit_comments", {{"value", true}}, {{"flag", "edit_view.comments"}, {"value", true}}},
      {"view.edit_comments", {{"value", true}}, {{"flag", "edit_view.comments"}, {"value", true}}},
      {"view.clip_time_user", {{"value", false}}, {{"flag", "view.clip.time.user"}, {"value", true}}},
      {"view.clip_time_none", Json::object(), {{"flag", "view.clip.time.none"}, {"value", true}}},
      {"view.waveform_power", Json::object(), {{"flag", "waveform.power"}, {"value", true}}},
      {"view.track_number", Json::object(), {{"flag", "edit_view.track_number"}, {"value", true}}},
      {"view.expanded_sends_all", Json::object(),
       {{"flags", {"expanded_send.a", "expanded_send.b", "expanded_send.c", "expanded_send.d", "expanded_send.e",
                   "expanded_send.f", "expanded_send.g", "expanded_send.h", "expanded_send.i", "expanded_send.j"}},
        {"value", true}}},
      {"view.expanded_send_c", Json::object(), {{"flag", "expanded_send.c"}, {"value", false}}},
  };
  Engine engine = engine_new(tssn::new_session());
  for (const auto& step : steps) {
    const auto revision = engine.revision();
    EXPECT_EQ(track_ok(engine, step.command, step.params), step.answer) << step.command;
    EXPECT_GT(engine.revision(), revision) << step.command;
  }
  EXPECT_TRUE(engine.undo_stack.empty());
  EXPECT_EQ(engine.journal.size(), std::size(steps));
  const Json listed = track_ok(engine, "view.flags", {{"prefix", "view.clip."}});
  EXPECT_EQ(listed["flags"], Json({"view.clip.gain_line", "view.clip.name", "view.clip.overlap_shadows",
                                   "view.clip.time.none"}));
  EXPECT_EQ(listed["rulers"], Json({"bars_beats", "min_secs", "tempo", "meter", "markers"}));
  // The Edit window's "All" includes the track number column that "view.track_number" switched.
  EXPECT_EQ(track_ok(engine, "view.edit_minimal")["flags"].size(), 14u);
  for (const auto& flag : flags_of(engine)) EXPECT_FALSE(flag.starts_with("edit_view.")) << flag;
  EXPECT_EQ(track_ok(engine, "view.flags")["flags"].size(), flags_of(engine).size());
}

TEST(ViewToggleRows, RulersKeepRulerOrderWithUnknownNamesLast) {
  struct Case {
    const char* command;
    Json params;
    Names before;
    Names after;
  };
  const Names fresh{"bars_beats", "min_secs", "tempo", "meter", "markers"};
  const Case cases[] = {
      {"view.ruler_markers3", Json::object(), fresh, {"bars_beats", "min_secs", "tempo", "meter", "markers", "markers3"}},
      {"view.ruler_markers3", Json::object(), {"bars_beats", "markers3", "tempo"}, {"bars_beats", "tempo"}},
      {"view.ruler_timecode2", {{"visible", true}}, fresh,
       {"bars_beats", "min_secs", "timecode2", "tempo", "meter", "markers"}},
      {"view.ruler_all_markers", Json::object(), fresh,
       {"bars_beats", "min_secs", "tempo", "meter", "markers", "markers2", "markers3", "markers4", "markers5"}},
      {"view.ruler_all_markers", Json::object(),
       {"markers5", "bars_beats", "markers", "markers2", "markers3", "markers4"}, {"bars_beats"}},
      {"view.ruler_all_markers", {{"visible", false}}, fresh, {"bars_beats", "min_secs", "tempo", "meter"}},
      {"view.ruler_all", Json::object(), {"zz"},
       {"bars_beats", "min_secs", "timecode", "timecode2", "feet_frames", "samples", "tempo", "meter", "key",
        "chords", "markers", "markers2", "markers3", "markers4", "markers5"}},
      {"view.ruler", {{"ruler", "key"}}, {"zz", "markers", "bars_beats"}, {"bars_beats", "key", "markers", "zz"}},
      {"view.ruler", {{"ruler", "key"}}, {"key", "zz", "bars_beats"}, {"zz", "bars_beats"}},
      {"view.ruler_markers2", Json::object(), {"aa", "tempo", "aa"}, {"tempo", "markers2", "aa"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.command) + " " + c.params.dump());
    auto session = tssn::new_session();
    session.edit.rulers = c.before;
    Engine engine = engine_new(std::move(session));
    track_ok(engine, c.command, c.params);
    EXPECT_EQ(engine.session().edit.rulers, c.after);
  }
  auto session = tssn::new_session();
  session.edit.main_counter = time::TimeFormat::Samples;
  Engine engine = engine_new(std::move(session));
  EXPECT_EQ(track_ok(engine, "view.ruler_minimal"), Json({{"rulers", {"samples", "markers"}}}));
  EXPECT_EQ(track_ok(engine, "view.ruler_markers4", {{"visible", 1}}), Json({{"ruler", "markers4"}, {"visible", true}}));
  EXPECT_EQ(testing::track_refusal(engine, "view.ruler", {{"ruler", "Key"}}), "bad parameters for `view.ruler`: unknown ruler");
  EXPECT_EQ(testing::track_refusal(engine, "view.ruler", {{"ruler", "timecode2"}}),
            "bad parameters for `view.ruler`: unknown ruler");
}

}  // namespace
}  // namespace tessaphon::engine

#include "tessaphon/desktop_ui/ui_state_commands.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "tessaphon/behavior/dock/transaction.hpp"
#include "tessaphon/desktop_ui/docking/default_layouts.hpp"
#include "tessaphon/desktop_ui/docking/dock_json.hpp"
#include "tessaphon/desktop_ui/ui_commands.hpp"
#include "tessaphon/desktop_ui/ui_state_value.hpp"
#include "tessaphon/engine/core/undo.hpp"
#include "tessaphon/tssn/session.hpp"

namespace du = tessaphon::desktop_ui;
namespace dk = tessaphon::desktop_ui::docking;
namespace d = tessaphon::behavior::dock;
using dk::Panel;
using Json = nlohmann::json;

namespace {

du::AppState new_app() {
  return du::new_app_state(tessaphon::engine::engine_new(tessaphon::tssn::new_session()), std::nullopt, {});
}

std::expected<Json, std::string> run(du::AppState& app, std::string_view id, const Json& args = Json::object()) {
  return du::dispatch_ui_command(app, id, args);
}

Json broken_edit_layout() {
  return Json(dk::workspace_to_json(d::make_workspace<Panel>(d::tabs_node<Panel>({Panel::Canvas, Panel::Tracks}))));
}

}  // namespace

TEST(UiSet, ReplacesMembersByNameAndBoundsTheUndoDepthAndRecentSessions) {
  struct Case {
    const char* what;
    Json params;
    std::function<void(du::UiState&)> before;
    std::function<void(const du::UiState&)> check;
  };
  const std::vector<std::string> twelve = {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l"};
  const Case cases[] = {
      {"an empty object still bounds", Json::object(),
       [&](du::UiState& s) {
         s.undo_levels = 500;
         s.recent_sessions = twelve;
       },
       [](const du::UiState& s) {
         EXPECT_EQ(s.undo_levels, 64U);
         EXPECT_EQ(s.recent_sessions.size(), 10U);
       }},
      {"a value that is no object", Json(3), [](du::UiState& s) { s.undo_levels = 0; },
       [](const du::UiState& s) { EXPECT_EQ(s.undo_levels, 1U); }},
      {"one member", Json{{"theme", "light"}}, nullptr,
       [](const du::UiState& s) {
         du::UiState expected;
         expected.theme = du::ThemeMode::Light;
         EXPECT_TRUE(s == expected);
       }},
      {"too deep an undo", Json{{"undo_levels", 500}}, nullptr, [](const du::UiState& s) { EXPECT_EQ(s.undo_levels, 64U); }},
      {"no undo", Json{{"undo_levels", 0}}, nullptr, [](const du::UiState& s) { EXPECT_EQ(s.undo_levels, 1U); }},
      {"twelve recent sessions", Json{{"recent_sessions", twelve}}, nullptr,
       [&](const du::UiState& s) { EXPECT_EQ(s.recent_sessions, std::vector<std::string>(twelve.begin(), twelve.begin() + 10)); }},
      {"an unknown key", Json{{"foo", 1}}, nullptr, [](const du::UiState& s) { EXPECT_TRUE(s == du::UiState{}); }},
      {"configurations emptied", Json{{"configurations", Json::array()}},
       [](du::UiState& s) { s.configurations = {{"Configuration 1", "{}"}}; },
       [](const du::UiState& s) { EXPECT_TRUE(s.configurations.empty()); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    du::AppState app = new_app();
    if (c.before) c.before(app.ui_state);
    const auto answer = run(app, "ui.set", c.params);
    ASSERT_TRUE(answer) << answer.error();
    c.check(app.ui_state);
    EXPECT_EQ((*answer)["ui"], du::ui_state_to_value(app.ui_state));
    EXPECT_EQ((*answer)["ui"].size(), 63U);
    EXPECT_FALSE((*answer)["ui"].contains("foo"));
  }
}

TEST(UiSet, ARefusedStateChangesNothing) {
  struct Case {
    Json params;
    std::string error;
  };
  const Case cases[] = {
      {Json{{"theme", "Light"}}, "bad ui state: unknown variant `Light`, expected one of `system`, `light`, `dark`"},
      {Json{{"undo_levels", -1}}, "bad ui state: invalid value: integer `-1`, expected u64"},
      {Json{{"docking", broken_edit_layout()}}, "The document view cannot share a tab group"},
      {Json{{"mix_docking", Json(dk::workspace_to_json(dk::default_edit_layout()))}},
       "Clips and MIDI panels belong to the Edit window"},
  };
  for (const auto& c : cases) {
    du::AppState app = new_app();
    app.ui_state.configurations = {{"Configuration 1", "{}"}};
    const Json before = du::ui_state_to_value(app.ui_state);
    const auto answer = run(app, "ui.set", c.params);
    ASSERT_FALSE(answer) << c.params;
    EXPECT_EQ(answer.error(), c.error);
    app.ui_state.status.clear();
    EXPECT_EQ(du::ui_state_to_value(app.ui_state), before) << c.params;
  }
}

TEST(UiSet, TheUndoLimitDropsStepsAtOnce) {
  du::AppState app = new_app();
  for (int i = 0; i < 5; ++i)
    tessaphon::engine::push_undo(app.engine, "step", std::make_shared<const tessaphon::tssn::Session>(tessaphon::tssn::new_session()));
  ASSERT_EQ(app.engine.undo_stack.size(), 5U);
  ASSERT_TRUE(run(app, "ui.set", Json{{"undo_levels", 2}}));
  EXPECT_EQ(app.engine.undo_stack.size(), 2U);
}

TEST(WindowConfigurations, AreStoredAndUpdatedAsSnapshots) {
  du::AppState app = new_app();
  auto updated = run(app, "window.config_update");
  ASSERT_TRUE(updated);
  EXPECT_EQ(*updated, (Json{{"configurations", 1}}));
  ASSERT_EQ(app.ui_state.configurations.size(), 1U);
  EXPECT_EQ(app.ui_state.configurations[0].name, "Configuration 1");
  const Json snapshot = Json::parse(app.ui_state.configurations[0].document);
  EXPECT_EQ(snapshot["configurations"], Json::array());
  EXPECT_EQ(snapshot["docking_version"], 1);

  ASSERT_TRUE(run(app, "window.config_new"));
  app.ui_state.theme = du::ThemeMode::Light;
  ASSERT_EQ(*run(app, "window.config_update"), (Json{{"configurations", 2}}));
  EXPECT_EQ(app.ui_state.configurations[1].name, "Configuration 2");
  EXPECT_EQ(Json::parse(app.ui_state.configurations[1].document)["theme"], "light");
  EXPECT_EQ(Json::parse(app.ui_state.configurations[0].document)["theme"], "dark");

  // A running layout that breaks a rule stores nothing.
  app.ui_state.docking = d::make_workspace<Panel>(d::tabs_node<Panel>({Panel::Canvas, Panel::Tracks}));
  for (const char* id : {"window.config_new", "window.config_update"}) {
    const auto refused = run(app, id);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), "The document view cannot share a tab group");
  }
  EXPECT_EQ(app.ui_state.configurations.size(), 2U);
}

TEST(WindowConfigurations, NamesCountTheListSoARemovalCanRepeatOne) {
  du::UiState state;
  for (int i = 0; i < 3; ++i) du::add_window_configuration(state);
  du::remove_window_configuration(state, 1);
  du::add_window_configuration(state);
  std::vector<std::string> names;
  for (const auto& c : state.configurations) names.push_back(c.name);
  EXPECT_EQ(names, (std::vector<std::string>{"Configuration 1", "Configuration 3", "Configuration 3"}));
}

TEST(WindowConfigurations, TogglesTakeAValueOrInvert) {
  du::AppState app = new_app();
  EXPECT_EQ(*run(app, "window.config_auto_update"), (Json{{"value", true}}));
  EXPECT_EQ(*run(app, "window.config_auto_update", Json{{"value", true}}), (Json{{"value", true}}));
  EXPECT_EQ(*run(app, "window.config_auto_update", Json{{"value", "no"}}), (Json{{"value", false}}));
  EXPECT_EQ(*run(app, "window.configurations", Json{{"value", true}}), (Json{{"value", true}}));
  EXPECT_TRUE(app.ui_state.show_configurations);
  EXPECT_EQ(*run(app, "window.configurations"), (Json{{"value", false}}));
}

TEST(WindowConfigurations, AutomaticUpdateRunsAtMostEveryTwoSeconds) {
  du::AppState app = new_app();
  app.configuration_auto_update = true;
  du::auto_update_window_configuration(app, 5.0);
  EXPECT_TRUE(app.ui_state.configurations.empty());  // nothing to update, nothing created
  du::add_window_configuration(app.ui_state);
  const auto theme_stored = [&] { return Json::parse(app.ui_state.configurations.back().document)["theme"]; };
  struct Step {
    double now;
    du::ThemeMode theme;
    const char* stored;
  };
  const Step steps[] = {
      {1.5, du::ThemeMode::Light, "dark"},   // 1.5 s after the start
      {2.0, du::ThemeMode::Light, "light"},  // 2 s: updated
      {3.9, du::ThemeMode::System, "light"},
      {4.0, du::ThemeMode::System, "system"},
  };
  for (const auto& s : steps) {
    app.ui_state.theme = s.theme;
    du::auto_update_window_configuration(app, s.now);
    EXPECT_EQ(theme_stored(), s.stored) << s.now;
  }
  app.configuration_auto_update = false;
  app.ui_state.theme = du::ThemeMode::Dark;
  du::auto_update_window_configuration(app, 100.0);
  EXPECT_EQ(theme_stored(), "system");
}

TEST(WindowConfigurations, ARestoreKeepsThePreferencesAndTheList) {
  du::AppState app = new_app();
  app.ui_state.window = du::MainWindow::Mix;
  app.ui_state.undo_levels = 0;
  du::add_window_configuration(app.ui_state);  // saved under the dark theme, in the Mix window
  app.ui_state.theme = du::ThemeMode::Light;
  app.ui_state.window = du::MainWindow::Edit;
  app.ui_state.undo_levels = 12;
  du::add_window_configuration(app.ui_state);
  du::restore_window_configuration_at(app, 0);
  EXPECT_EQ(app.ui_state.status, "");
  EXPECT_EQ(app.ui_state.window, du::MainWindow::Mix);
  EXPECT_EQ(app.ui_state.theme, du::ThemeMode::Light);
  EXPECT_EQ(app.ui_state.undo_levels, 12U);
  EXPECT_EQ(app.ui_state.configurations.size(), 2U);
  EXPECT_TRUE(app.ui_state.show_configurations);

  // Without a layout version the stored layouts are dropped for the defaults.
  Json old = du::window_configuration_snapshot(app.ui_state);
  old["docking"] = Json(dk::workspace_to_json(d::make_workspace<Panel>(d::tabs_node<Panel>({Panel::Canvas}))));
  old.erase("docking_version");
  ASSERT_TRUE(du::restore_window_configuration(app, old));
  EXPECT_TRUE(d::dock_workspace_eq(app.ui_state.docking, dk::default_edit_layout()));

  // A stored state that is no record, or breaks a rule, changes nothing but the status line.
  app.ui_state.configurations.push_back({"Broken", "null"});
  Json bad = du::window_configuration_snapshot(app.ui_state);
  bad["mix_docking"] = Json(dk::workspace_to_json(dk::default_edit_layout()));
  app.ui_state.configurations.push_back({"Mixed", bad.dump()});
  const Json before = du::ui_state_to_value(app.ui_state);
  du::restore_window_configuration_at(app, 2);
  EXPECT_EQ(app.ui_state.status,
            "Window configuration could not be restored: invalid type: unit value, expected struct UiState");
  du::restore_window_configuration_at(app, 3);
  EXPECT_EQ(app.ui_state.status, "Window configuration could not be restored: Clips and MIDI panels belong to the Edit window");
  app.ui_state.status = "";
  EXPECT_EQ(du::ui_state_to_value(app.ui_state), before);
}

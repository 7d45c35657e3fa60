#include "tessaphon/desktop_ui/docking/dock_request.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "tessaphon/behavior/dock/transaction.hpp"
#include "tessaphon/desktop_ui/app_state.hpp"
#include "tessaphon/desktop_ui/docking/default_layouts.hpp"
#include "tessaphon/desktop_ui/docking/dock_json.hpp"
#include "tessaphon/desktop_ui/ui_commands.hpp"
#include "tessaphon/gui/context.hpp"
#include "tessaphon/tssn/session.hpp"

namespace dk = tessaphon::desktop_ui::docking;
namespace d = tessaphon::behavior::dock;
namespace du = tessaphon::desktop_ui;
using dk::Panel;
using Json = nlohmann::json;

namespace {

du::AppState new_app() {
  return du::new_app_state(tessaphon::engine::engine_new(tessaphon::tssn::new_session()), std::nullopt, {});
}

const dk::FloatingWindow* window_of(const dk::Workspace& w, Panel panel) {
  for (const auto& window : w.layout.floating)
    for (const auto& group : window.column.groups)
      for (const Panel p : group.panels)
        if (p == panel) return &window;
  return nullptr;
}

// The layouts and the members a refusal must leave alone.
struct Visible {
  Json edit, mix;
  bool tracks, clips, midi, memory, history;
  friend bool operator==(const Visible&, const Visible&) = default;
};
Visible visible(const du::AppState& app) {
  const auto& s = app.ui_state;
  return {Json(dk::workspace_to_json(s.docking)), Json(dk::workspace_to_json(s.mix_docking)), s.show_tracks_list,
          s.show_clip_list, s.show_midi_editor, s.show_memory_locations, s.show_undo_history};
}

}  // namespace

TEST(DockCommand, RefusesBadRequestsWithTheirSentencesAndChangesNothing) {
  struct Case {
    const char* id;
    bool mix;
    const char* params;
    std::string error;
  };
  const Case cases[] = {
      {"ui.dock", false, "3", "Docking params must be an object"},
      {"ui.dock.reset", false, "3", "Docking params must be an object"},
      {"ui.dock", false, "null", "operation is required"},
      {"ui.dock", false, R"({"panel": "tracks"})", "operation is required"},
      {"ui.dock", false, R"({"operation": 1})", "operation must be a string"},
      {"ui.dock", false, R"({"operation": "open"})", "panel is required"},
      {"ui.dock", false, R"({"operation": "open", "panel": 3})", "panel must be a panel ID"},
      {"ui.dock", false, R"({"operation": "open", "panel": "piano"})", "Unknown panel: piano"},
      {"ui.dock", false, R"({"operation": "move", "panel": "tracks", "target": 2})", "target must be a panel ID"},
      {"ui.dock", false, R"({"operation": "move", "panel": "tracks", "target": "clips", "zone": null})",
       "zone must be tab, center, left, right, top, bottom, above or below"},
      {"ui.dock", false, R"({"operation": "move", "panel": "tracks", "target": "clips", "zone": "Above"})",
       "zone must be tab, center, left, right, top, bottom, above or below"},
      {"ui.dock", false, R"({"operation": "move", "panel": "tracks"})", "missing field `target`"},
      {"ui.dock", false, R"({"operation": "resizeStack", "panel": "tracks"})", "missing field `height`"},
      {"ui.dock", false, R"({"operation": "spin", "panel": "tracks"})",
       "unknown variant `spin`, expected one of `open`, `close`, `activate`, `float`, `moveFloating`, `move`, "
       "`setStackOpen`, `resizeStack`, `resizeSplit`"},
      {"ui.dock", false, R"({"operation": "float", "panel": "clips", "rect": [1, 2, 3]})",
       "invalid length 3, expected an array of length 4"},
      // The dock model itself keeps every other panel out of the document view's tab group.
      {"ui.dock", false, R"({"operation": "move", "panel": "tracks", "target": "canvas", "before": null})",
       "this panel does not allow the requested docking operation"},
      {"ui.dock", false, R"({"operation": "move", "panel": "tracks", "target": "clips", "zone": "left", "before": "memory"})",
       "docking destination does not support this placement"},
      {"ui.dock", false, R"({"action": {"Close": {"panel": "canvas"}}, "operation": "open"})",
       "this panel does not allow the requested docking operation"},
      {"ui.dock", false, R"({"action": {"Close": {"panel": "memory"}}})", "source panel is not present in the docking layout"},
      {"ui.dock", false, R"({"action": {"close": {"panel": "history"}}})",
       "unknown variant `close`, expected one of `Move`, `Float`, `Close`, `Activate`, `Open`, `OpenAt`, `MoveFloating`, "
       "`ResizeSplit`, `SetStackOpen`, `ResizeStack`, `MoveGroup`, `StepGroup`, `MoveColumn`, `MoveWindow`, `CloseGroup`, "
       "`CloseWindow`, `CloseOthers`, `SetMinimized`, `SetIconic`, `ResizeColumn`, `SetColumnSteps`, `ResizeGroup`, "
       "`ResizeFlyoutWidth`, `MoveFlyoutTop`, `ResizeIconic`, `SetNative`, `MovePanel`"},
      {"ui.dock", true, R"({"operation": "open", "panel": "clips"})", "Clips and MIDI panels belong to the Edit window"},
      {"ui.dock", true, R"({"operation": "move", "panel": "tracks", "target": "midi"})",
       "Clips and MIDI panels belong to the Edit window"},
      {"ui.dock", true, R"({"operation": "open", "panel": {"clips": null}})", "panel must be a panel ID"},
      {"ui.dock", true, R"({"action": {"Open": {"panel": "clips", "anchor": "tracks"}}})",
       "Clips and MIDI panels belong to the Edit window"},
  };
  for (const auto& c : cases) {
    du::AppState app = new_app();
    app.ui_state.window = c.mix ? du::MainWindow::Mix : du::MainWindow::Edit;
    const Visible before = visible(app);
    const auto answer = du::dispatch_ui_command(app, c.id, Json::parse(c.params));
    ASSERT_FALSE(answer) << c.params;
    EXPECT_EQ(answer.error(), c.error) << c.params;
    EXPECT_TRUE(visible(app) == before) << c.params;
    EXPECT_EQ(app.ui_state.status, c.error) << c.params;
  }
}

TEST(DockCommand, AppliesRequestsAndAnswersWithTheWholeLayout) {
  du::AppState app = new_app();
  // Memory starts hidden in a fresh state (the request first brings the layout in step with
  // the members); opening it brings it back to its floating place.
  ASSERT_TRUE(du::dispatch_ui_command(app, "ui.dock", Json{{"operation", "activate"}, {"panel", "tracks"}}));
  EXPECT_FALSE(app.ui_state.show_memory_locations);
  EXPECT_EQ(window_of(app.ui_state.docking, Panel::Memory), nullptr);
  auto opened = du::dispatch_ui_command(app, "ui.dock", Json{{"operation", "open"}, {"panel", "memory"}});
  ASSERT_TRUE(opened) << opened.error();
  EXPECT_TRUE(app.ui_state.show_memory_locations);
  ASSERT_NE(window_of(app.ui_state.docking, Panel::Memory), nullptr);
  EXPECT_TRUE(window_of(app.ui_state.docking, Panel::Memory)->rect == (d::Rect{160, 120, 640, 400}));
  EXPECT_EQ((*opened)["docking"], Json(dk::workspace_to_json(app.ui_state.docking)));
  EXPECT_EQ((*opened)["docking"]["version"], 4);
  // Already floating, it is only activated.
  auto again = du::dispatch_ui_command(app, "ui.dock", Json{{"operation", "open"}, {"panel", "memory"}});
  ASSERT_TRUE(again);
  EXPECT_EQ(*again, *opened);

  auto floated =
      du::dispatch_ui_command(app, "ui.dock", Json::parse(R"({"operation": "float", "panel": "clips", "rect": [100, 50, 300, 200]})"));
  ASSERT_TRUE(floated) << floated.error();
  ASSERT_NE(window_of(app.ui_state.docking, Panel::Clips), nullptr);
  EXPECT_TRUE(window_of(app.ui_state.docking, Panel::Clips)->rect == (d::Rect{100, 50, 400, 250}));

  auto resized = du::dispatch_ui_command(app, "ui.dock", Json::parse(R"({"operation": "resizeSplit", "path": [], "size": {"Ratio": 0.5}})"));
  ASSERT_TRUE(resized) << resized.error();
  EXPECT_EQ(std::get<d::Split<Panel>>(app.ui_state.docking.layout.root->value).size, d::SplitSize::ratio(0.5F));

  // The reset ignores whatever else the parameters hold.
  auto reset = du::dispatch_ui_command(app, "ui.dock.reset", Json{{"operation", "close"}, {"action", 3}});
  ASSERT_TRUE(reset) << reset.error();
  // The default layout, brought in step with the members: memory was shown above.
  EXPECT_TRUE(d::workspace_contains_panel(app.ui_state.docking, Panel::Memory));
  EXPECT_FALSE(d::workspace_contains_panel(app.ui_state.docking, Panel::History));
  EXPECT_TRUE(d::workspace_contains_panel(app.ui_state.docking, Panel::Clips));
  EXPECT_EQ(window_of(app.ui_state.docking, Panel::Clips), nullptr);
}

TEST(DockCommand, RepaintsOnlyWhenTheLayoutChanged) {
  tessaphon::gui::Context ctx;
  du::AppState app = new_app();
  app.dock_area.context = &ctx;
  // Whether the pass after a command asks for yet another pass: a repaint request pending.
  const auto wants_pass = [&] {
    const auto out = ctx.run({}, [](tessaphon::gui::Context&) {});
    return out.viewports.begin()->second.repaint_delay.has_value();
  };
  // The first request brings the fresh layout in step with the members, which changes it.
  ASSERT_TRUE(du::dispatch_ui_command(app, "ui.dock", Json{{"operation", "activate"}, {"panel", "tracks"}}));
  (void)wants_pass();
  (void)wants_pass();
  ASSERT_FALSE(wants_pass());
  ASSERT_TRUE(du::dispatch_ui_command(app, "ui.dock", Json{{"operation", "activate"}, {"panel", "tracks"}}));
  EXPECT_FALSE(wants_pass());
  ASSERT_TRUE(du::dispatch_ui_command(app, "ui.dock", Json{{"operation", "close"}, {"panel", "tracks"}}));
  EXPECT_TRUE(wants_pass());
}

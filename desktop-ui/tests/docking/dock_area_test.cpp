#include "tessaphon/desktop_ui/docking/dock_area.hpp"

#include <gtest/gtest.h>

#include <stdexcept>

#include <nlohmann/json.hpp>

#include "tessaphon/behavior/dock/transaction.hpp"
#include "tessaphon/desktop_ui/app_state.hpp"
#include "tessaphon/desktop_ui/docking/default_layouts.hpp"
#include "tessaphon/desktop_ui/docking/dock_json.hpp"
#include "tessaphon/desktop_ui/docking/panel_bodies.hpp"
#include "tessaphon/desktop_ui/frame_guard.hpp"
#include "tessaphon/gui/context.hpp"
#include "tessaphon/tssn/session.hpp"

namespace dk = tessaphon::desktop_ui::docking;
namespace d = tessaphon::behavior::dock;
namespace du = tessaphon::desktop_ui;
namespace gui = tessaphon::gui;
using dk::Panel;
using Json = nlohmann::json;

namespace {

du::AppState new_app() {
  return du::new_app_state(tessaphon::engine::engine_new(tessaphon::tssn::new_session()), std::nullopt, {});
}

gui::RawInput window_input() {
  gui::RawInput input;
  input.viewports[gui::kRootViewport].inner_rect = gui::Rect{{0, 0}, {1200, 800}};
  return input;
}

// One pass of the window that shows the dock area, with `runner` standing in for the framework's
// area when given.
void frame(gui::Context& ctx, du::AppState& app, bool edit, const dk::DockAreaRunner& runner = {}) {
  (void)ctx.run(window_input(), [&](gui::Context& c) { dk::show_dock_area(app, c, edit, runner); });
}

Json layout_json(const dk::Workspace& w) { return Json(dk::workspace_to_json(w)); }

// A runner that hands back the given requests and records what it was shown.
struct Handing {
  dk::DockAreaRequests requests;
  std::shared_ptr<const dk::Workspace> shown;
  std::vector<std::string> titles;
  dk::DockAreaRunner runner() {
    return [this](gui::Context&, gui::Id, const std::shared_ptr<const dk::Workspace>& snapshot,
                  std::vector<std::string>& lent, tessaphon::ui_contract::DockAreaBodies<Panel>&) {
      shown = snapshot;
      titles = lent;
      return requests;
    };
  }
};

}  // namespace

TEST(DockArea, ABrokenLayoutIsReplacedByTheDefaultWithTheStatusText) {
  gui::Context ctx;
  du::AppState app = new_app();
  app.ui_state.mix_docking = dk::default_edit_layout();  // holds clips and midi
  Handing area;
  frame(ctx, app, false, area.runner());
  EXPECT_EQ(app.ui_state.status, "Panel layout could not be restored: Clips and MIDI panels belong to the Edit window");
  EXPECT_FALSE(d::workspace_contains_panel(app.ui_state.mix_docking, Panel::Clips));
  ASSERT_TRUE(area.shown);
  EXPECT_EQ(layout_json(*area.shown), layout_json(app.ui_state.mix_docking));
  EXPECT_EQ(area.titles, (std::vector<std::string>{"Session", "Tracks and Groups", "Clips", "MIDI Editor",
                                                   "Memory Locations", "Undo History"}));
  // The default passes: the next frame leaves the status alone.
  app.ui_state.status.clear();
  frame(ctx, app, false, area.runner());
  EXPECT_EQ(app.ui_state.status, "");
}

TEST(DockArea, RequestsApplyInOrderAndAFailingOneDoesNotStopTheNext) {
  gui::Context ctx;
  du::AppState app = new_app();
  Handing area;
  dk::DockOperation close_memory;  // memory is hidden in a fresh state: this one fails
  close_memory.kind = dk::DockOperation::Kind::Close;
  close_memory.panel = Panel::Memory;
  area.requests.first = {dk::DockRequest{close_memory}};
  area.requests.second = {dk::DockRequest{dk::Action{d::edit::Close<Panel>{Panel::Clips}}}};
  frame(ctx, app, true, area.runner());
  EXPECT_EQ(app.ui_state.status, "Panel move was not applied: source panel is not present in the docking layout");
  EXPECT_FALSE(d::workspace_contains_panel(app.ui_state.docking, Panel::Clips));
  EXPECT_FALSE(app.ui_state.show_clip_list);
}

TEST(DockArea, AShowMemberReachesBothWindows) {
  gui::Context ctx;
  du::AppState app = new_app();
  app.ui_state.mix_separate = true;
  Handing area;
  frame(ctx, app, true, area.runner());
  frame(ctx, app, false, area.runner());
  EXPECT_FALSE(d::workspace_contains_panel(app.ui_state.docking, Panel::History));
  EXPECT_FALSE(d::workspace_contains_panel(app.ui_state.mix_docking, Panel::History));
  app.ui_state.show_undo_history = true;
  frame(ctx, app, true, area.runner());
  frame(ctx, app, false, area.runner());
  EXPECT_TRUE(d::workspace_contains_panel(app.ui_state.docking, Panel::History));
  EXPECT_TRUE(d::workspace_contains_panel(app.ui_state.mix_docking, Panel::History));
  EXPECT_TRUE(app.ui_state.show_undo_history);
}

TEST(DockArea, TheLayoutGoesBackWhenTheFrameStepFails) {
  gui::Context ctx;
  du::AppState app = new_app();
  ASSERT_TRUE(d::apply_dock_edit(app.ui_state.docking,
                                 dk::Action{d::edit::Float<Panel>{Panel::Clips, d::Rect{10, 20, 210, 220}}}, false));
  const dk::Workspace users = app.ui_state.docking;
  const dk::DockAreaRunner failing = [](gui::Context&, gui::Id, const std::shared_ptr<const dk::Workspace>&,
                                        std::vector<std::string>&, tessaphon::ui_contract::DockAreaBodies<Panel>&)
      -> dk::DockAreaRequests { throw std::runtime_error("a body failed"); };
  (void)ctx.run(window_input(), [&](gui::Context& c) {
    du::run_guarded(app, [&] { dk::show_dock_area(app, c, true, failing); });
  });
  // The user's layout, brought in step with the members, and not the default standing in.
  EXPECT_TRUE(d::workspace_contains_panel(app.ui_state.docking, Panel::Clips));
  const dk::FloatingWindow* clips = nullptr;
  for (const auto& w : app.ui_state.docking.layout.floating)
    if (w.column.groups.front().panels.front() == Panel::Clips) clips = &w;
  ASSERT_NE(clips, nullptr);
  EXPECT_TRUE(clips->rect == (d::Rect{10, 20, 210, 220}));
  EXPECT_EQ(app.ui_state.status, tessaphon::desktop_ui::kInternalErrorRestart);
}

TEST(DockArea, TheFrameworkAreaDrawsBodiesAndTheSessionViewOnlyInTheCanvasGroup) {
  gui::Context ctx;
  du::AppState app = new_app();
  frame(ctx, app, true);
  EXPECT_TRUE(app.dock_area.edit_view.present);
  EXPECT_FALSE(app.dock_area.mix_view.present);
  // Requests handed to the area come back from its next pass and are applied.
  const gui::Id id = gui::id_combine(gui::id_from_str("tessaphon-docking"), 1);
  tessaphon::ui_contract::hand_dock_area_requests<dk::DockRequest>(
      ctx, id, {{dk::DockRequest{dk::Action{d::edit::Close<Panel>{Panel::Tracks}}}}, {}});
  frame(ctx, app, true);
  EXPECT_FALSE(d::workspace_contains_panel(app.ui_state.docking, Panel::Tracks));
  EXPECT_FALSE(app.ui_state.show_tracks_list);
  EXPECT_NE(dk::session_view_id(true), dk::session_view_id(false));
}

TEST(DockArea, TheMidiEditorIsNeverGivenLessThanItsMinimum) {
  struct Case {
    gui::Vec2 available, drawn;
  };
  const Case cases[] = {{{500, 300}, {500, 300}}, {{500, 200}, {500, 260}}, {{300, 200}, {420, 260}}};
  for (const auto& c : cases) EXPECT_EQ(dk::midi_editor_content_size(c.available), c.drawn);
}

TEST(DockArea, CascadeLinesUpTheFloatingWindowsAndKeepsTheirSizes) {
  du::AppState app = new_app();
  auto& layout = app.ui_state.docking;
  ASSERT_TRUE(d::apply_dock_edit(layout, dk::Action{d::edit::Float<Panel>{Panel::Clips, d::Rect{500, 500, 600, 650}}}, false));
  ASSERT_EQ(dk::cascade_floating_windows(app), std::nullopt);
  std::vector<d::Rect> rects;
  for (const auto& w : layout.layout.floating) rects.push_back(w.rect);
  const std::vector<d::Rect> expected = {{32, 80, 512, 360}, {60, 108, 320, 408}, {88, 136, 188, 286}};
  EXPECT_EQ(rects, expected);

  du::AppState bare = new_app();
  bare.ui_state.window = du::MainWindow::Mix;
  bare.ui_state.mix_docking = d::make_workspace<Panel>(d::tabs_node<Panel>({Panel::Canvas}));
  const Json before = layout_json(bare.ui_state.mix_docking);
  EXPECT_EQ(dk::cascade_floating_windows(bare), std::nullopt);
  EXPECT_EQ(layout_json(bare.ui_state.mix_docking), before);
}

TEST(UiFormat, FillsNamedPlaceholdersAndKeepsEscapedBraces) {
  struct Case {
    const char* pattern;
    const char* out;
  };
  const Case cases[] = {
      {"Panel move was not applied: {error}", "Panel move was not applied: boom"},
      {"{{error}} is {error}", "{error} is boom"},
      {"{other} stays", "{other} stays"},
      {"open { brace", "open { brace"},
  };
  for (const auto& c : cases) EXPECT_EQ(du::tr_ui_format(c.pattern, {{"error", "boom"}}), c.out) << c.pattern;
}

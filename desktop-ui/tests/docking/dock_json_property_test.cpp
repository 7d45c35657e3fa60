// Random edits arriving as JSON, applied to the Edit window's layout under every rules source:
// each committed state, and each refused one, writes to JSON and reads back unchanged.
#include <gtest/gtest.h>

#include <random>

#include <nlohmann/json.hpp>

#include "tessaphon/desktop_ui/docking/default_layouts.hpp"
#include "tessaphon/desktop_ui/docking/dock_json.hpp"

namespace dk = tessaphon::desktop_ui::docking;
namespace d = tessaphon::behavior::dock;
using dk::Panel;
using Json = nlohmann::json;

namespace {

struct JsonEdits {
  std::mt19937_64 rng;
  int below(int n) { return static_cast<int>(rng() % static_cast<std::uint64_t>(n)); }
  bool coin() { return below(2) == 1; }
  Json panel() { return Json(dk::panel_to_json(static_cast<Panel>(below(dk::kPanelCount)))); }
  Json number() { return below(8) == 0 ? Json(-3.0) : Json(10.0 + below(400)); }
  Json rect() { return Json::array({below(500), below(400), coin() ? 0 : 100 + below(300), 150}); }
  Json side() { return std::array{"Start", "End", "Top", "Bottom", "Center"}[below(5)]; }
  Json edge() { return coin() ? "Start" : "End"; }
  Json size() { return Json{{std::array{"Ratio", "FixedFirst", "FixedSecond"}[below(3)], below(3) == 0 ? 0.3 : 120.0}}; }
  Json placement() {
    switch (below(6)) {
      case 0: return {{"Tab", {{"before", coin() ? panel() : Json(nullptr)}}}};
      case 1: return {{"Split", side()}};
      case 2: return {{"SplitSized", {{"zone", side()}, {"size", size()}, {"outer", size()}}}};
      case 3: return {{"Group", {{"below", coin()}}}};
      case 4: return {{"Column", {{"after", coin()}}}};
      default: return {{"Edge", side()}};
    }
  }
  Json target() {
    switch (below(3)) {
      case 0: return {{"At", {{"anchor", panel()}, {"placement", placement()}}}};
      case 1: return {{"NewDock", {{"side", edge()}}}};
      default: return {{"Float", {{"rect", rect()}, {"edge", coin() ? edge() : Json(nullptr)}}}};
    }
  }
  Json edit() {
    const Json p = panel();
    switch (below(27)) {
      case 0: return {{"Move", {{"panel", p}, {"anchor", panel()}, {"placement", placement()}}}};
      case 1: return {{"Float", {{"panel", p}, {"rect", rect()}}}};
      case 2: return {{"Close", {{"panel", p}}}};
      case 3: return {{"Activate", {{"panel", p}}}};
      case 4: return {{"Open", {{"panel", p}, {"anchor", coin() ? panel() : Json(nullptr)}}}};
      case 5: return {{"OpenAt", {{"panel", p}, {"anchor", panel()}, {"placement", placement()}}}};
      case 6: return {{"MoveFloating", {{"panel", p}, {"rect", rect()}}}};
      case 7: return {{"ResizeSplit", {{"path", Json::array({coin(), coin()})}, {"size", size()}}}};
      case 8: return {{"SetStackOpen", {{"panel", p}, {"open", coin()}}}};
      case 9: return {{"ResizeStack", {{"panel", p}, {"height", number()}}}};
      case 10: return {{"MoveGroup", {{"panel", p}, {"to", target()}}}};
      case 11: return {{"StepGroup", {{"panel", p}, {"up", coin()}}}};
      case 12: return {{"MoveColumn", {{"panel", p}, {"to", target()}}}};
      case 13: return {{"MoveWindow", {{"panel", p}, {"to", target()}}}};
      case 14: return {{"CloseGroup", {{"panel", p}}}};
      case 15: return {{"CloseWindow", {{"panel", p}}}};
      case 16: return {{"CloseOthers", {{"panel", p}}}};
      case 17: return {{"SetMinimized", {{"panel", p}, {"minimized", coin()}}}};
      case 18: return {{"SetIconic", {{"panel", p}, {"iconic", coin()}}}};
      case 19: return {{"ResizeColumn", {{"panel", p}, {"width", number()}}}};
      case 20: return {{"SetColumnSteps", {{"panel", p}, {"steps", below(3)}}}};
      case 21: return {{"ResizeGroup", {{"panel", p}, {"height", number()}}}};
      case 22: return {{"ResizeFlyoutWidth", {{"panel", p}, {"width", number()}}}};
      case 23: return {{"MoveFlyoutTop", {{"panel", p}, {"offset", number()}}}};
      case 24: return {{"ResizeIconic", {{"panel", p}, {"width", number()}}}};
      case 25: return {{"SetNative", {{"panel", p}, {"placement", coin() ? Json(nullptr) : Json{{"normal", {{"pos", {0, 0}}, {"size", {640, 480}}}}}}}}};
      default: return {{"MovePanel", {{"panel", p}, {"to", target()}}}};
    }
  }
};

void expect_round_trip(const dk::Workspace& w, std::uint64_t seed) {
  const auto read = dk::read_workspace(Json::parse(dk::workspace_to_json(w).dump()));
  ASSERT_TRUE(read) << "seed " << seed << ": " << read.error();
  ASSERT_TRUE(d::dock_workspace_eq(*read, w)) << "seed " << seed;
  ASSERT_TRUE(read->hidden == w.hidden) << "seed " << seed;
  ASSERT_TRUE(read->floated == w.floated) << "seed " << seed;
  ASSERT_TRUE(d::validate_dock_workspace(*read)) << "seed " << seed;
}

}  // namespace

TEST(DockJsonProperty, EveryStateRoundTrips) {
  std::size_t committed = 0;
  for (std::uint64_t seed = 1; seed <= 120; ++seed) {
    JsonEdits gen{std::mt19937_64(seed)};
    dk::Workspace w = dk::default_edit_layout();
    d::RulesTable<Panel> table{{Panel::Clips, d::PanelRules{true, false, true, true, true, false, true, true}}};
    const auto function = [](const Panel& p) {
      return p == Panel::Memory ? d::PanelRules{true, true, true, false, true, true, false, true} : d::PanelRules{};
    };
    for (int step = 0; step < 40; ++step) {
      const Json text = gen.edit();
      const auto action = dk::read_dock_action(text);
      ASSERT_TRUE(action) << text.dump() << ": " << action.error();
      const dk::Action edits[] = {*action};
      const bool locked = gen.below(5) == 0;
      const auto revision = w.revision;
      dk::WrittenJson before = dk::workspace_to_json(w);
      bool ok = false;
      switch (seed % 4) {
        case 0: ok = d::dock_transaction<Panel>(w, edits, locked, d::BuiltInRules<Panel>{}).has_value(); break;
        case 1: ok = d::dock_transaction<Panel>(w, edits, locked, d::UnrestrictedRules<Panel>{}).has_value(); break;
        case 2: ok = d::dock_transaction<Panel>(w, edits, locked, function).has_value(); break;
        default: ok = d::dock_transaction<Panel>(w, edits, locked, d::TableRules<Panel>{table}).has_value(); break;
      }
      ASSERT_EQ(w.revision, revision + (ok ? 1 : 0)) << "seed " << seed;
      committed += ok ? 1 : 0;
      if (!ok) {
        ASSERT_EQ(dk::workspace_to_json(w), before) << "seed " << seed << " " << text.dump();
      }
      expect_round_trip(w, seed);
      if (HasFatalFailure()) return;
    }
  }
  // The edits must reach commits, not only refusals.
  EXPECT_GT(committed, 1000U);
}

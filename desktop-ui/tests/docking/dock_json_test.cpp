#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "tessaphon/desktop_ui/docking/default_layouts.hpp"
#include "tessaphon/desktop_ui/docking/dock_json.hpp"

namespace dk = tessaphon::desktop_ui::docking;
namespace d = tessaphon::behavior::dock;
using dk::Panel;
using Json = nlohmann::json;

namespace {

Json committed(const char* name) {
  std::ifstream in(std::string(TESSAPHON_TEST_DATA) + "/docking/" + name);
  EXPECT_TRUE(in) << name;
  return Json::parse(in);
}

// Every record kind and both floating-window forms: a start dock beside the canvas over a
// stacked MIDI editor, memory in a plain floating window, history in a full one, clips hidden.
dk::Workspace every_record() {
  dk::Column tracks;
  tracks.groups.push_back(dk::Group{{Panel::Tracks}, 0, false, {}, {}, {}});
  tracks.width = 168.0F;
  dk::Node root = d::split_node(
      d::Axis::X, d::SplitSize::fixed_first(168.0F), dk::Node{d::Dock<Panel>{d::DockEdge::Start, {tracks}}},
      d::split_node(d::Axis::Y, d::SplitSize::ratio(0.75F), d::tabs_node<Panel>({Panel::Canvas}),
                    dk::Node{d::Stack<Panel>{{{Panel::Midi, false, 120.0F}}}}));
  dk::Column memory;
  memory.groups.push_back(dk::Group{{Panel::Memory}, 0, false, {}, {}, {}});
  dk::Column history;
  history.groups.push_back(dk::Group{{Panel::History}, 0, true, 80.0F, 200.0F, -12.5F});
  history.iconic = true;
  history.iconic_width = 40.0F;
  history.steps = 3;
  std::vector<dk::FloatingWindow> floating;
  floating.push_back(dk::FloatingWindow{1, memory, {160, 120, 640, 400}, {}, {}});
  floating.push_back(dk::FloatingWindow{
      2, history, {680, 120, 940, 420},
      tessaphon::window::Placement{{{10, 20}, {800, 600}}, std::array<std::int32_t, 2>{15, 30}, 2.0F, 1.0F, false, false,
                                   tessaphon::window::MonitorKey{"DP-1", {2560, 1440}}},
      d::DockEdge::End});
  dk::Workspace w = d::make_workspace<Panel>(std::move(root), std::move(floating));
  dk::Location hidden;
  hidden.floating = d::Rect{1, 2, 301, 202};
  hidden.anchor = Panel::Canvas;
  hidden.placement = d::SplitSizedPlacement{d::DockSide::Bottom, d::SplitSize::ratio(0.25F), d::SplitSize::fixed_first(300.0F)};
  hidden.size = d::SplitSize::fixed_second(348.0F);
  hidden.stack = d::StackState{true, std::nullopt};
  hidden.sibling = {Panel::Canvas};
  hidden.group = d::GroupLocation{false, 50.0F, {}, 4.0F, d::ColumnLocation{d::DockEdge::Start, 168.0F, false, {}, std::uint16_t{2}}};
  hidden.closed_with = {Panel::Clips, Panel::Canvas};
  w.hidden.push_back({Panel::Clips, hidden});
  dk::Location floated;
  floated.anchor = Panel::Tracks;
  floated.placement = d::GroupPlacement{true, 10.0F};
  w.floated.push_back({Panel::History, floated});
  return w;
}

void expect_round_trip(const dk::Workspace& w) {
  const Json written(dk::workspace_to_json(w));
  const auto read = dk::read_workspace(Json::parse(written.dump()));
  ASSERT_TRUE(read) << read.error();
  EXPECT_TRUE(d::dock_workspace_eq(*read, w));
  EXPECT_TRUE(read->hidden == w.hidden);
  EXPECT_TRUE(read->floated == w.floated);
  EXPECT_EQ(read->layout.next_window_id, w.layout.next_window_id);
  EXPECT_EQ(read->version, 4U);
}

}  // namespace

TEST(DockJson, DefaultEditLayoutMatchesItsCommittedForm) {
  const dk::Workspace w = dk::default_edit_layout();
  ASSERT_TRUE(d::validate_dock_workspace(w));
  EXPECT_EQ(Json(dk::workspace_to_json(w)), committed("default_edit_layout.json"));
  expect_round_trip(w);
}

TEST(DockJson, EveryRecordMatchesItsCommittedForm) {
  const dk::Workspace w = every_record();
  ASSERT_TRUE(d::validate_dock_workspace(w)) << tessaphon::behavior::to_text(d::validate_dock_workspace(w).error());
  EXPECT_EQ(Json(dk::workspace_to_json(w)), committed("every_record.json"));
  expect_round_trip(w);
}

TEST(DockJson, WritesKeysAlphabeticallyAndNonFiniteAsNull) {
  dk::Workspace w = dk::default_edit_layout();
  w.version = 2;
  w.layout.floating[0].column.groups[0].height = NAN;
  const Json j(dk::workspace_to_json(w));
  EXPECT_EQ(j["version"], 4);
  EXPECT_FALSE(j.contains("floated"));
  EXPECT_TRUE(j["layout"]["floating"][0]["column"]["groups"][0]["height"].is_null());
  EXPECT_EQ(j["layout"].dump().find("\"floating\""), 1U);  // "floating" prints before "root"
  const Json entry(dk::node_to_json(dk::Node{d::Stack<Panel>{{{Panel::Midi, true, {}}}}}));
  EXPECT_EQ(entry.dump(), R"({"Stack":{"entries":[{"height":null,"open":true,"panel":"midi"}]}})");
}

TEST(DockJson, ReaderTable) {
  struct Case {
    const char* name;
    const char* text;
    const char* error;  // the error sentence; empty when the read succeeds
  };
  const Case cases[] = {
      {"no version, no lists", R"({"layout": {"root": null, "floating": []}})", ""},
      {"no layout", R"({"version": 4})", "missing field `layout`"},
      {"no floating", R"({"layout": {"root": null}})", "missing field `floating`"},
      {"short array", R"(["x"])", "invalid length 1, expected struct Workspace with 4 elements"},
      {"two content forms", R"({"layout": {"floating": [{"column": {"groups": []}, "panels": ["clips"], "rect": [0,0,1,1]}]}})",
       "duplicate field `column`"},
      {"no content", R"({"layout": {"floating": [{"rect": [0,0,1,1]}]}})", "missing field `column`"},
      {"no rect", R"({"layout": {"floating": [{"panels": ["clips"]}]}})", "missing field `rect`"},
      {"no groups", R"({"layout": {"floating": [{"id": 3, "groups": [], "rect": [0,0,200,100]}]}})", "invalid length 0, expected at least one group"},
      {"window not a map", R"({"layout": {"floating": [[1]]}})", "invalid type: sequence, expected a floating window"},
      {"two keys in a node", R"({"layout": {"floating": [], "root": {"Tabs": {"panels": ["canvas"], "active": 0}, "Stack": {"entries": []}}}})",
       "invalid value: map, expected map with a single key"},
      {"unit node", R"({"layout": {"floating": [], "root": "Tabs"}})", "invalid type: unit variant, expected struct variant"},
      {"unknown node", R"({"layout": {"floating": [], "root": {"Grid": {}}}})", "unknown variant `Grid`, expected one of `Split`, `Tabs`, `Stack`, `Dock`"},
      {"node of the wrong kind", R"({"layout": {"floating": [], "root": 5}})", "invalid type: integer `5`, expected string or map"},
      {"unknown panel", R"({"layout": {"floating": [], "root": {"Tabs": {"panels": ["mixer"], "active": 0}}}})",
       "unknown variant `mixer`, expected one of `canvas`, `tracks`, `clips`, `midi`, `memory`, `history`"},
      {"short positional form", R"({"layout": [null]})", "invalid length 1, expected struct Saved with 2 elements"},
      {"long positional form", R"({"layout": [null, [], 1]})", "invalid length 3, expected fewer elements in array"},
      {"native not a placement", R"({"layout": {"floating": [{"panels": ["clips"], "rect": [0,0,10,10], "native": "big"}]}})", ""},
      {"lower-case axis and side", R"({"layout": {"floating": [], "root": {"Split": {"axis": "horizontal", "size": {"Ratio": 0.5},
        "first": {"Tabs": {"panels": ["canvas"], "active": 0}}, "second": {"Tabs": {"panels": ["clips"], "active": 0}}}}},
        "hidden": [["midi", {"placement": {"Split": "left"}}]]})", ""},
  };
  for (const auto& c : cases) {
    const auto r = dk::read_workspace(Json::parse(c.text));
    if (*c.error == '\0') {
      EXPECT_TRUE(r) << c.name << ": " << (r ? "" : r.error());
    } else {
      ASSERT_FALSE(r) << c.name;
      EXPECT_EQ(r.error(), c.error) << c.name;
    }
  }
  const auto old = dk::read_workspace(Json::parse(R"({"layout": {"root": null, "floating": []}})"));
  EXPECT_EQ(old->version, 1U);
  const auto left = dk::read_workspace(Json::parse(cases[17].text));
  EXPECT_EQ(left->hidden[0].second.placement, (dk::DockPlacement{d::SplitPlacement{d::DockSide::Start}}));
  EXPECT_EQ(Json(dk::placement_to_json(left->hidden[0].second.placement)), (Json{{"Split", "Start"}}));
  EXPECT_FALSE(dk::read_workspace(Json::parse(cases[16].text))->layout.floating[0].native);
}

TEST(DockJson, FloatingWindowIdsAreSettledInListOrder) {
  const auto r = dk::read_workspace(Json::parse(R"({"layout": {"floating": [
      {"id": 4, "panels": ["clips"], "rect": [0,0,10,10]},
      {"id": 4, "panels": ["midi"], "rect": [0,0,10,10]},
      {"panels": ["memory"], "rect": [0,0,10,10]},
      {"id": 5, "panels": ["history"], "rect": [0,0,10,10]}]}})"));
  ASSERT_TRUE(r) << r.error();
  std::vector<std::uint64_t> ids;
  for (const auto& w : r->layout.floating) ids.push_back(w.id);
  EXPECT_EQ(ids, (std::vector<std::uint64_t>{4, 6, 7, 5}));
  EXPECT_EQ(r->layout.next_window_id, 8U);
  // A compact window with a height reads back in the full form.
  dk::Workspace w = dk::default_edit_layout();
  EXPECT_TRUE(dk::floating_window_to_json(w.layout.floating[0]).contains("panels"));
  w.layout.floating[0].column.groups[0].height = 10.0F;
  EXPECT_TRUE(dk::floating_window_to_json(w.layout.floating[0]).contains("column"));
  expect_round_trip(w);
}

namespace {

// A tree `levels` nodes deep: splits down their first child, a tab group at the bottom.
std::string chain_text(std::size_t levels, bool positional) {
  std::string text;
  for (std::size_t i = 1; i < levels; ++i)
    text += positional ? R"({"Split":["X",{"Ratio":0.5},{"Tabs":[["clips"],0]},)"
                       : R"({"Split":{"axis":"X","size":{"Ratio":0.5},"second":{"Tabs":{"panels":["clips"],"active":0}},"first":)";
  text += positional ? R"({"Tabs":[["canvas"],0]})" : R"({"Tabs":{"panels":["canvas"],"active":0}})";
  for (std::size_t i = 1; i < levels; ++i) text += positional ? "]}" : "}}";
  return text;
}

}  // namespace

TEST(DockJson, TreesDeeperThanValidationAllowsAreRefusedWhileReading) {
  const std::string refusal = "invalid value: dock tree nested deeper than 64 levels";
  struct Case {
    std::size_t levels;
    bool positional;
    bool floating;  // the tree is a floating window's stored root
    bool accepted;
  };
  const Case cases[] = {
      {64, false, false, true},     {65, false, false, false},   {64, true, false, true},
      {65, true, false, false},     {100000, false, false, false}, {100000, true, false, false},
      {100000, false, true, false},
  };
  for (const auto& c : cases) {
    const std::string tree = chain_text(c.levels, c.positional);
    const std::string text = c.floating
                                 ? R"({"layout": {"floating": [{"rect": [0,0,10,10], "root": )" + tree + "}]}}"
                                 : R"({"layout": {"floating": [], "root": )" + tree + "}}";
    const auto r = dk::read_workspace(Json::parse(text));
    const std::string what = std::to_string(c.levels) + (c.positional ? " positional" : " keyed");
    if (c.accepted) {
      EXPECT_TRUE(r) << what << ": " << (r ? "" : r.error());
    } else {
      ASSERT_FALSE(r) << what;
      EXPECT_EQ(r.error(), refusal) << what;
    }
  }
}

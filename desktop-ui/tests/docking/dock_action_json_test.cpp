#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "tessaphon/desktop_ui/docking/dock_json.hpp"

namespace dk = tessaphon::desktop_ui::docking;
namespace d = tessaphon::behavior::dock;
using dk::Panel;
using Json = nlohmann::json;

TEST(DockActionJson, ReadsEachShapeAndRefusesBadOnes) {
  struct Case {
    const char* text;
    std::optional<dk::Action> action;
    const char* error;
  };
  const Case cases[] = {
      {R"({"Open": {"panel": "memory"}})", d::edit::Open<Panel>{Panel::Memory, std::nullopt}, ""},
      {R"({"Open": {"panel": "memory", "anchor": null}})", d::edit::Open<Panel>{Panel::Memory, std::nullopt}, ""},
      {R"({"OpenAt": {"panel": "memory"}})", std::nullopt, "missing field `anchor`"},
      {R"({"ResizeStack": {"panel": "clips", "height": null}})", d::edit::ResizeStack<Panel>{Panel::Clips, std::nullopt}, ""},
      {R"({"SetColumnSteps": {"panel": "tracks", "steps": 70000}})", std::nullopt, "invalid value: integer `70000`, expected u16"},
      {R"({"SetColumnSteps": {"panel": "tracks", "steps": 2.5}})", std::nullopt, "invalid type: floating point `2.5`, expected u16"},
      {R"({"ResizeSplit": {"path": [false, true], "size": {"Ratio": 0.25}}})",
       d::edit::ResizeSplit<Panel>{{false, true}, d::SplitSize::ratio(0.25F)}, ""},
      {R"({"ResizeSplit": {"path": [false, 1], "size": {"Ratio": 0.25}}})", std::nullopt, "a boolean"},
      {R"("Close")", std::nullopt, "invalid type: unit variant, expected struct variant"},
      {R"({"Close": {"panel": "clips"}, "Open": {"panel": "clips"}})", std::nullopt, "invalid value: map, expected map with a single key"},
      {R"(3)", std::nullopt, "string or map"},
      {R"({"Shut": {"panel": "clips"}})", std::nullopt, "unknown variant `Shut`, expected one of `Move`, `Float`"},
      {R"({"MoveWindow": {"panel": "history", "to": {"Float": {"rect": [10, 20, 300, 200]}}}})",
       d::edit::MoveWindow<Panel>{Panel::History, d::target::Float{{10, 20, 310, 220}, std::nullopt}}, ""},
      {R"({"MoveGroup": {"panel": "clips", "to": {"NewDock": {"side": "End"}}}})",
       d::edit::MoveGroup<Panel>{Panel::Clips, d::target::NewDock{d::DockEdge::End}}, ""},
      {R"({"MoveGroup": {"panel": "clips", "to": {"NewDock": {"side": "Top"}}}})", std::nullopt, "`Start` or `End`"},
      {R"({"Move": {"panel": "midi", "anchor": "canvas", "placement": {"Split": "Bottom"}}})",
       d::edit::Move<Panel>{Panel::Midi, Panel::Canvas, d::SplitPlacement{d::DockSide::Bottom}}, ""},
      {R"({"ResizeColumn": {"panel": "tracks"}})", std::nullopt, "missing field `width`"},
      {R"({"SetNative": {"panel": "history", "placement": null}})", d::edit::SetNative<Panel>{Panel::History, std::nullopt}, ""},
      {R"({"SetNative": {"panel": "history", "placement": {"scale": 2}}})", std::nullopt, "missing field `normal`"},
  };
  for (const auto& c : cases) {
    const auto r = dk::read_dock_action(Json::parse(c.text));
    if (c.action) {
      ASSERT_TRUE(r) << c.text << ": " << r.error();
      EXPECT_TRUE(*r == *c.action) << c.text;
    } else {
      ASSERT_FALSE(r) << c.text;
      EXPECT_NE(r.error().find(c.error), std::string::npos) << c.text << ": " << r.error();
    }
  }
}

// Each refusal text exactly, with the order in which several faults are reported: a bad value
// before a missing member, and of two bad values the one whose name sorts first.
TEST(DockActionJson, RefusalsNameTheFirstFaultExactly) {
  const std::string all_names =
      "`Move`, `Float`, `Close`, `Activate`, `Open`, `OpenAt`, `MoveFloating`, `ResizeSplit`, `SetStackOpen`, "
      "`ResizeStack`, `MoveGroup`, `StepGroup`, `MoveColumn`, `MoveWindow`, `CloseGroup`, `CloseWindow`, "
      "`CloseOthers`, `SetMinimized`, `SetIconic`, `ResizeColumn`, `SetColumnSteps`, `ResizeGroup`, "
      "`ResizeFlyoutWidth`, `MoveFlyoutTop`, `ResizeIconic`, `SetNative`, `MovePanel`";
  struct Case {
    const char* text;
    std::string error;
  };
  const Case cases[] = {
      {R"("Close")", "invalid type: unit variant, expected struct variant"},
      {R"({"close": {"panel": "history"}})", "unknown variant `close`, expected one of " + all_names},
      {R"({"Close": null})", "invalid type: unit value, expected struct variant"},
      {R"({"Close": ["history"]})", "invalid type: sequence, expected struct variant"},
      {R"({})", "invalid value: map, expected map with a single key"},
      {R"({"Close": {"panel": "history"}, "Activate": {"panel": "tracks"}})", "invalid value: map, expected map with a single key"},
      {R"(3)", "invalid type: integer `3`, expected string or map"},
      {R"({"Move": {"panel": "memory", "anchor": "tracks"}})", "missing field `placement`"},
      {R"({"Move": {"anchor": "tracks"}})", "missing field `panel`"},
      {R"({"Move": {"panel": 5}})", "invalid type: integer `5`, expected string or map"},
      {R"({"Move": {"panel": 5, "anchor": 7}})", "invalid type: integer `7`, expected string or map"},
      {R"({"Move": {"panel": "Canvas", "anchor": "tracks", "placement": {"Tab": {"before": null}}}})",
       "unknown variant `Canvas`, expected one of `canvas`, `tracks`, `clips`, `midi`, `memory`, `history`"},
      {R"({"OpenAt": {"panel": "memory", "anchor": null, "placement": {"Tab": {"before": null}}}})",
       "invalid type: unit value, expected string or map"},
      {R"({"ResizeColumn": {"panel": "clips", "width": null}})", "invalid type: unit value, expected f32"},
      {R"({"ResizeColumn": {"panel": "clips", "width": "wide"}})", "invalid type: string \"wide\", expected f32"},
      {R"({"ResizeColumn": {"panel": "clips"}})", "missing field `width`"},
      {R"({"SetColumnSteps": {"panel": "clips", "steps": 70000}})", "invalid value: integer `70000`, expected u16"},
      {R"({"SetColumnSteps": {"panel": "clips", "steps": 3.5}})", "invalid type: floating point `3.5`, expected u16"},
      {R"({"SetStackOpen": {"panel": "clips", "open": null}})", "invalid type: unit value, expected a boolean"},
      {R"({"Float": {"panel": "memory", "rect": [100, 50, 300]}})", "invalid length 3, expected an array of length 4"},
      {R"({"Float": {"panel": "memory", "rect": [100, 50, 300, 200, 1]}})", "invalid length 5, expected fewer elements in array"},
      {R"({"ResizeSplit": {"path": [0, 1], "size": {"Ratio": 0.5}}})", "invalid type: integer `0`, expected a boolean"},
      {R"({"ResizeSplit": {"path": true, "size": {"Ratio": 0.5}}})", "invalid type: boolean `true`, expected a sequence"},
      {R"({"MoveGroup": {"panel": "tracks", "to": "NewDock"}})", "invalid type: unit variant, expected struct variant"},
      {R"({"MoveGroup": {"panel": "tracks", "to": {"Dock": {"side": "End"}}}})",
       "unknown variant `Dock`, expected one of `At`, `NewDock`, `Float`"},
      {R"({"MoveGroup": {"panel": "tracks", "to": {"NewDock": {}}}})", "missing field `side`"},
      {R"({"MoveGroup": {"to": {"NewDock": {}}}})", "missing field `side`"},
  };
  for (const auto& c : cases) {
    const auto r = dk::read_dock_action(Json::parse(c.text));
    ASSERT_FALSE(r) << c.text;
    EXPECT_EQ(r.error(), c.error) << c.text;
  }
}

TEST(DockActionJson, ReadsOptionalMembersAndSkipsOthers) {
  struct Case {
    const char* text;
    dk::Action action;
  };
  const Case cases[] = {
      {R"({"Close": {"panel": "history"}})", d::edit::Close<Panel>{Panel::History}},
      {R"({"Close": {"panel": "history", "force": true}})", d::edit::Close<Panel>{Panel::History}},
      {R"({"ResizeGroup": {"panel": "clips", "height": null}})", d::edit::ResizeGroup<Panel>{Panel::Clips, std::nullopt}},
      {R"({"ResizeIconic": {"panel": "clips"}})", d::edit::ResizeIconic<Panel>{Panel::Clips, std::nullopt}},
      {R"({"Float": {"panel": "memory", "rect": [100, 50, 300, 200]}})",
       d::edit::Float<Panel>{Panel::Memory, d::Rect{100, 50, 400, 250}}},
      {R"({"ResizeSplit": {"path": [], "size": {"Ratio": 0.5}}})", d::edit::ResizeSplit<Panel>{{}, d::SplitSize::ratio(0.5F)}},
      {R"({"MovePanel": {"panel": "canvas", "to": {"Float": {"rect": [0, 0, 640, 480]}}}})",
       d::edit::MovePanel<Panel>{Panel::Canvas, d::target::Float{{0, 0, 640, 480}, std::nullopt}}},
      {R"({"MoveFloating": {"panel": "memory", "rect": [1, 2, 3, 4], "edge": "End"}})",
       d::edit::MoveFloating<Panel>{Panel::Memory, {1, 2, 4, 6}, d::DockEdge::End}},
      {R"({"SetNative": {"panel": "memory"}})", d::edit::SetNative<Panel>{Panel::Memory, std::nullopt}},
      {R"({"StepGroup": {"panel": "clips", "up": true}})", d::edit::StepGroup<Panel>{Panel::Clips, true}},
  };
  for (const auto& c : cases) {
    const auto r = dk::read_dock_action(Json::parse(c.text));
    ASSERT_TRUE(r) << c.text << ": " << r.error();
    EXPECT_TRUE(*r == c.action) << c.text;
  }
}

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

#include "tessaphon/desktop_ui/docking/layout_rules.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include <nlohmann/json.hpp>

#include "tessaphon/desktop_ui/docking/default_layouts.hpp"

namespace dk = tessaphon::desktop_ui::docking;
namespace d = tessaphon::behavior::dock;
using dk::Panel;
using Json = nlohmann::json;

namespace {

dk::Column column_of(std::vector<Panel> panels) {
  dk::Column c;
  c.groups.push_back(dk::Group{std::move(panels), 0, false, {}, {}, {}});
  return c;
}

dk::Workspace canvas_only() { return d::make_workspace<Panel>(d::tabs_node<Panel>({Panel::Canvas})); }

dk::Workspace hiding(Panel panel, dk::Location location) {
  dk::Workspace w = canvas_only();
  w.hidden.push_back({panel, std::move(location)});
  return w;
}

dk::Location anchored_on_canvas(dk::DockPlacement placement) {
  dk::Location l;
  l.anchor = Panel::Canvas;
  l.placement = placement;
  return l;
}

TEST(LayoutRules, EachRuleReportsItsOwnSentence) {
  struct Case {
    const char* what;
    std::function<dk::Workspace()> make;
    const char* edit;  // empty: passes
  };
  const Case cases[] = {
      {"the document view alone in a tab group", canvas_only, ""},
      {"both default layouts' Edit form", dk::default_edit_layout, ""},
      {"nothing at all",
       [] { return d::make_workspace<Panel>(std::nullopt); },
       "The panel layout must contain its document view and bounded hidden panels"},
      {"the document view floating, no tree",
       [] {
         std::vector<dk::FloatingWindow> floating{{0, column_of({Panel::Canvas}), {0, 0, 300, 200}, {}, {}}};
         return d::make_workspace<Panel>(std::nullopt, std::move(floating));
       },
       "The document view cannot float"},
      {"the document view floating beside a tree",
       [] {
         std::vector<dk::FloatingWindow> floating{{0, column_of({Panel::Canvas}), {0, 0, 300, 200}, {}, {}}};
         return d::make_workspace<Panel>(d::tabs_node<Panel>({Panel::Tracks}), std::move(floating));
       },
       "The document view cannot float"},
      {"the document view sharing its tabs",
       [] { return d::make_workspace<Panel>(d::tabs_node<Panel>({Panel::Canvas, Panel::Tracks})); },
       "The document view cannot share a tab group"},
      {"the document view in a stack",
       [] {
         return d::make_workspace<Panel>(dk::Node{d::Stack<Panel>{{{Panel::Canvas, true, {}}, {Panel::Tracks, true, {}}}}});
       },
       "The document view cannot be collapsed"},
      {"the document view in a dock column",
       [] {
         return d::make_workspace<Panel>(dk::Node{d::Dock<Panel>{d::DockEdge::Start, {column_of({Panel::Canvas})}}});
       },
       "The document view cannot join a dock column"},
      {"a stack found before the tabs in the first child",
       [] {
         return d::make_workspace<Panel>(
             d::split_node(d::Axis::X, d::SplitSize::ratio(0.5F), dk::Node{d::Stack<Panel>{{{Panel::Canvas, true, {}}}}},
                           d::tabs_node<Panel>({Panel::Tracks})));
       },
       "The document view cannot be collapsed"},
      {"a newer model version",
       [] {
         auto w = canvas_only();
         w.version = 5;
         return w;
       },
       "docking data was saved by a newer version"},
      {"a hidden panel restoring as a tab of the document view",
       [] { return hiding(Panel::Tracks, anchored_on_canvas(d::TabPlacement<Panel>{})); },
       "A hidden panel cannot restore over the document view"},
      {"a hidden panel restoring into the document view's centre",
       [] { return hiding(Panel::Tracks, anchored_on_canvas(d::SplitPlacement{d::DockSide::Center})); },
       "A hidden panel cannot restore over the document view"},
      {"a hidden panel restoring beside the document view",
       [] { return hiding(Panel::Tracks, anchored_on_canvas(d::SplitPlacement{d::DockSide::Start})); }, ""},
      {"a hidden panel whose place is gone",
       [] {
         dk::Location l;
         l.anchor = Panel::Memory;
         l.placement = d::TabPlacement<Panel>{};
         return hiding(Panel::Tracks, l);
       },
       ""},
      {"a hidden panel whose place the model refuses",
       [] {
         dk::Location l;
         l.floating = d::Rect{0, 0, NAN, 10};
         return hiding(Panel::Tracks, l);
       },
       "docking geometry is not finite and bounded"},
  };
  for (const Case& c : cases) {
    const dk::Workspace layout = c.make();
    const auto edit = dk::check_dock_layout(layout);
    EXPECT_EQ(edit.value_or(""), c.edit) << c.what;
    const auto mix = dk::check_mix_layout(layout);
    if (*c.edit != '\0') EXPECT_EQ(mix.value_or(""), c.edit) << c.what;
  }
}

TEST(LayoutRules, TheMixWindowHasNoClipListOrMidiEditor) {
  EXPECT_EQ(dk::check_mix_layout(dk::default_mix_layout()), std::nullopt);
  EXPECT_EQ(dk::check_dock_layout(dk::default_mix_layout()), std::nullopt);
  EXPECT_EQ(dk::check_mix_layout(dk::default_edit_layout()).value_or(""),
            "Clips and MIDI panels belong to the Edit window");
  auto midi_hidden = dk::default_mix_layout();
  midi_hidden.layout.floating.push_back({7, column_of({Panel::Midi}), {0, 0, 100, 100}, {}, {}});
  EXPECT_EQ(dk::check_mix_layout(midi_hidden).value_or(""), "Clips and MIDI panels belong to the Edit window");
}

TEST(LayoutRules, TheVersionGuardDropsLayoutsUnlessTheVersionIsAPositiveInteger) {
  const Json layouts = Json::parse(R"({"docking": {}, "mix_docking": [], "theme": "light"})");
  for (const char* version : {"0", "-1", "1.5", "1.0", "\"1\"", "null", ""}) {
    Json doc = layouts;
    if (*version != '\0') doc["docking_version"] = Json::parse(version);
    dk::migrate_docking_version(doc);
    EXPECT_EQ(doc, Json::parse(R"({"docking_version": 1, "theme": "light"})")) << version;
  }
  for (const char* version : {"1", "7"}) {
    Json doc = layouts;
    doc["docking_version"] = Json::parse(version);
    const Json before = doc;
    dk::migrate_docking_version(doc);
    EXPECT_EQ(doc, before) << version;
  }
  for (const char* text : {"[1, 2]", "3", "null"}) {
    Json doc = Json::parse(text);
    dk::migrate_docking_version(doc);
    EXPECT_EQ(doc, Json::parse(text));
  }
}

TEST(LayoutRules, DefaultLayoutsAreBuiltFreshEachTime) {
  const dk::Workspace a = dk::default_mix_layout();
  const dk::Workspace b = dk::default_mix_layout();
  EXPECT_NE(a.instance_id, b.instance_id);
  EXPECT_EQ(a.layout, b.layout);
  EXPECT_EQ(a.layout.next_window_id, 3U);
  EXPECT_EQ(a.version, 4U);
}

}  // namespace

// The stored forms of dock layouts as the settings file holds them: refusals word for word, the
// older floating-window forms, window ids and the lenient native placement.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "tessaphon/desktop_ui/docking/dock_json.hpp"

namespace dk = tessaphon::desktop_ui::docking;
namespace d = tessaphon::behavior::dock;
using dk::Panel;
using Json = nlohmann::json;

namespace {

// A workspace around one stored floating window, or around one hidden location.
std::string with_window(const std::string& window) {
  return R"({"layout": {"root": null, "floating": [)" + window + "]}}";
}
std::string with_location(const std::string& location) {
  return R"({"layout": {"root": null, "floating": []}, "hidden": [["midi", )" + location + "]]}";
}
std::string with_root(const std::string& root) { return R"({"layout": {"floating": [], "root": )" + root + "}}"; }

dk::ReadResult<dk::Workspace> read(const std::string& text) { return dk::read_workspace(Json::parse(text)); }

TEST(DockStoredForms, RefusalsNameWhatWasFoundAndWhatWasExpected) {
  struct Case {
    std::string text;
    const char* error;
  };
  const Case cases[] = {
      {"5", "invalid type: integer `5`, expected struct Workspace"},
      {"[]", "invalid length 1, expected struct Workspace with 4 elements"},
      {R"({"layout": true})", "invalid type: boolean `true`, expected struct Saved"},
      {R"({"version": 1.5, "layout": {"floating": []}})", "invalid type: floating point `1.5`, expected u32"},
      {R"({"layout": {"floating": {}}})", "invalid type: map, expected a sequence"},
      {with_window(R"({"panels": ["history"], "rect": [0, 0, 10]})"), "invalid length 3, expected an array of length 4"},
      {with_window(R"({"panels": ["history"], "rect": [0, 0, 10, 10, 5]})"),
       "invalid length 5, expected fewer elements in array"},
      {with_window(R"({"panels": ["history"], "rect": [0, 0, null, 10]})"), "invalid type: unit value, expected f32"},
      {with_window(R"({"panels": ["history"], "active": -1, "rect": [0, 0, 1, 1]})"),
       "invalid value: integer `-1`, expected usize"},
      {with_window(R"({"panels": [3], "rect": [0, 0, 1, 1]})"), "invalid type: integer `3`, expected string or map"},
      {with_window(R"({"column": {"groups": [{"panels": ["memory"], "active": 1.0}]}, "rect": [0, 0, 1, 1]})"),
       "invalid type: floating point `1.0`, expected usize"},
      {with_window(R"({"column": {"groups": [], "steps": 65536}, "rect": [0, 0, 1, 1]})"),
       "invalid value: integer `65536`, expected u16"},
      {with_window(R"({"groups": [{"panels": ["memory"], "active": 0}], "edge": "Up", "rect": [0, 0, 1, 1]})"),
       "unknown variant `Up`, expected `Start` or `End`"},
      {with_root(R"({"Split": {"axis": "Z", "size": {"Ratio": 0.5}, "first": 1, "second": 2}})"),
       "unknown variant `Z`, expected one of `Horizontal`, `X`, `horizontal`, `Vertical`, `Y`, `vertical`"},
      {with_root(R"({"Split": {"axis": "X", "size": "Ratio", "first": 1, "second": 2}})"),
       "invalid type: unit variant, expected newtype variant"},
      {with_root(R"({"Split": {"axis": "X", "size": {"Ratio": null}, "first": 1, "second": 2}})"),
       "invalid type: unit value, expected f32"},
      {with_root(R"({"Tabs": [["canvas"]]})"), "invalid length 1, expected struct variant with 2 elements"},
      {with_root(R"({"Tabs": 4})"), "invalid type: integer `4`, expected struct variant"},
      {with_root("null"), ""},
      {with_location(R"({"placement": "Split"})"), "invalid type: unit variant, expected newtype variant"},
      {with_location(R"({"placement": "Tab"})"), "invalid type: unit variant, expected struct variant"},
      {with_location(R"({"placement": {"SplitSized": {"zone": "Middle", "size": {"Ratio": 0.5}, "outer": {"Ratio": 0.5}}}})"),
       "unknown variant `Middle`, expected one of `Left`, `Start`, `left`, `End`, `Right`, `right`, `Top`, `Bottom`, "
       "`Center`"},
      {with_location(R"({"placement": {"Edge": "Top"}, "group": {"minimized": false, "column": {"side": {"End": 1}, "iconic": false}}})"),
       "invalid type: integer `1`, expected unit"},
      {with_location(R"({"placement": {"Edge": "Top"}, "group": {"minimized": false, "column": {"side": {}, "iconic": false}}})"),
       "invalid value: map, expected map with a single key"},
      {with_location(R"({"placement": {"Edge": "Top"}, "group": {"minimized": false, "column": {"side": {"Start": null, "End": null}, "iconic": false}}})"),
       "invalid value: map, expected map with a single key"},
      {with_location(R"([null, null, {"Edge": "Top"}])"), "invalid length 3, expected struct Location with 8 elements"},
      {with_location(R"([])"), "invalid length 1, expected struct Location with 8 elements"},
      {with_location(R"({"placement": {"Edge": "Top"}, "stack": [true]})"), "invalid length 1, expected a tuple of size 2"},
      {with_location(R"({"anchor": "canvas"})"), "missing field `placement`"},
      {R"({"layout": {"root": null, "floating": []}, "hidden": [["midi"]]})", "invalid length 1, expected a tuple of size 2"},
      {R"({"layout": {"root": null, "floating": []}, "hidden": [["midi", {}, 3]]})",
       "invalid length 3, expected fewer elements in array"},
      // The array forms need only their leading members.
      {with_location(R"([null, "canvas", {"Split": "Top"}, null, null])"), ""},
      {with_location(R"({"placement": {"Edge": "Top"}, "group": [true]})"), ""},
      {with_location(R"({"placement": {"Edge": "Top"}, "group": {"minimized": false, "column": [{"End": null}, 200, true, null]}})"),
       ""},
  };
  for (const Case& c : cases) {
    const auto r = read(c.text);
    if (*c.error == '\0') {
      EXPECT_TRUE(r) << c.text << ": " << (r ? "" : r.error());
      continue;
    }
    ASSERT_FALSE(r) << c.text;
    EXPECT_EQ(r.error(), c.error) << c.text;
  }
}

TEST(DockStoredForms, AnOldWindowTreeIsCutIntoOneWindowPerColumn) {
  struct Case {
    const char* size;
    float first_width;
  };
  const Case cases[] = {{R"({"Ratio": 0.25})", 100}, {R"({"FixedFirst": 1000})", 399}, {R"({"Ratio": 0.0})", 1},
                        {R"({"FixedSecond": 50})", 350}, {R"({"Ratio": 1e39})", 200}};
  for (const Case& c : cases) {
    const auto r = read(with_window(std::string(R"({"id": 3, "rect": [0, 0, 400, 300], "root": {"Split": {"axis": "X", "size": )") +
                                    c.size + R"(, "first": {"Tabs": {"panels": ["memory"], "active": 0}},
        "second": {"Split": {"axis": "Y", "size": {"Ratio": 0.5}, "first": {"Tabs": {"panels": ["history", "clips"], "active": 1}},
        "second": {"Stack": {"entries": [{"panel": "midi", "open": true, "height": 80}, {"panel": "tracks", "open": false}]}}}}}}})"));
    ASSERT_TRUE(r) << c.size << ": " << r.error();
    const auto& windows = r->layout.floating;
    ASSERT_EQ(windows.size(), 2U) << c.size;
    EXPECT_EQ(windows[0].rect, (d::Rect{0, 0, c.first_width, 300})) << c.size;
    EXPECT_EQ(windows[1].rect, (d::Rect{c.first_width, 0, 400, 300})) << c.size;
    EXPECT_EQ(windows[0].id, 3U);
    EXPECT_EQ(windows[1].id, 4U);
    const std::vector<dk::Group> right = {{{Panel::History, Panel::Clips}, 1, false, {}, {}, {}},
                                          {{Panel::Midi}, 0, false, 80.0F, {}, {}},
                                          {{Panel::Tracks}, 0, true, {}, {}, {}}};
    EXPECT_EQ(windows[1].column.groups, right);
    EXPECT_EQ(windows[1].column.width, std::nullopt);
  }
  // Minimized applies to every group the tree gives.
  const auto minimized = read(with_window(
      R"({"minimized": true, "rect": [0, 0, 10, 10], "root": {"Tabs": {"panels": ["memory"], "active": 0}}})"));
  ASSERT_TRUE(minimized) << minimized.error();
  EXPECT_TRUE(minimized->layout.floating[0].column.groups[0].minimized);
  EXPECT_EQ(minimized->layout.floating[0].id, 0U);
}

TEST(DockStoredForms, WindowIdsStayUniqueAndFillGapsOnceTheCounterRunsOut) {
  struct Case {
    std::vector<const char*> ids;  // "" for a window without one
    std::vector<std::uint64_t> settled;
  };
  const Case cases[] = {
      {{"5", "5", ""}, {5, 6, 7}},
      {{"3", "18446744073709551615", ""}, {3, UINT64_MAX, 0}},
      {{"0", "18446744073709551615", "", ""}, {0, UINT64_MAX, 1, 2}},
      {{"18446744073709551614", "", ""}, {UINT64_MAX - 1, UINT64_MAX, 0}},
      {{"", ""}, {0, 1}},
  };
  for (const Case& c : cases) {
    std::string windows;
    for (const char* id : c.ids) {
      if (!windows.empty()) windows += ", ";
      windows += std::string("{") + (*id != '\0' ? std::string(R"("id": )") + id + ", " : "") +
                 R"("panels": ["memory"], "rect": [0, 0, 10, 10]})";
    }
    const auto r = read(with_window(windows));
    ASSERT_TRUE(r) << windows << ": " << r.error();
    std::vector<std::uint64_t> ids;
    for (const auto& w : r->layout.floating) ids.push_back(w.id);
    EXPECT_EQ(ids, c.settled) << windows;
  }
}

TEST(DockStoredForms, ANativePlacementIsKeptRepairedOrDroppedWithoutFailing) {
  struct Case {
    const char* native;
    std::optional<tessaphon::window::Placement> placement;
  };
  using tessaphon::window::Placement;
  const Placement plain{{{10, 20}, {800, 600}}, std::nullopt, 1.0F, 1.0F, false, false, std::nullopt};
  Placement repaired = plain;
  repaired.normal.pos = {0, 0};
  const Case cases[] = {
      {R"({"normal": {"pos": [10, 20], "size": [800, 600]}})", plain},
      {R"([[[10, 20], [800, 600]]])", plain},
      {R"({"normal": [[10, 20], [800, 600]], "scale": 20, "zoom": 12, "extra": "x"})", plain},
      {R"({"normal": {"pos": [1e39, 20], "size": [800, 600]}, "scale": 0, "zoom": 0.05})", repaired},
      {R"({"normal": {"pos": [10, 20], "size": [0, 500]}})", std::nullopt},
      {R"({"normal": {"pos": [10, 20], "size": [800, 100001]}})", std::nullopt},
      {R"({"normal": {"pos": [10, 20], "size": [800, 600]}, "position_px": [1.5, 2]})", std::nullopt},
      {R"({"normal": {"pos": [10, 20], "size": [800, 600]}, "monitor": {"name": "DP-1"}})", std::nullopt},
      {R"({"normal": {"pos": [10, 20], "size": [800, 600]}, "monitor": {"name": "DP-1", "size_px": [-1, 2]}})",
       std::nullopt},
      {R"([[[10, 20], [800, 600]], null, 1, 1, false, false, null, 8])", std::nullopt},
      {R"("x")", std::nullopt},
      {R"({})", std::nullopt},
  };
  for (const Case& c : cases) {
    const auto r = read(with_window(std::string(R"({"groups": [{"panels": ["memory"], "active": 0}], "rect": [0, 0, 10, 10], "native": )") +
                                    c.native + "}"));
    ASSERT_TRUE(r) << c.native << ": " << r.error();
    EXPECT_EQ(r->layout.floating[0].native, c.placement) << c.native;
  }
  // Written back with all seven keys, null for the absent ones.
  dk::FloatingWindow w{0, {}, {0, 0, 10, 10}, plain, std::nullopt};
  w.column.groups.push_back({{Panel::Memory}, 0, false, {}, {}, {}});
  EXPECT_EQ(Json(dk::floating_window_to_json(w))["native"],
            Json::parse(R"({"normal": {"pos": [10.0, 20.0], "size": [800.0, 600.0]}, "position_px": null, "scale": 1.0,
                            "zoom": 1.0, "maximized": false, "fullscreen": false, "monitor": null})"));
}

TEST(DockStoredForms, WhatIsReadIsWrittenInTheStoredForm) {
  const char* kStored = R"({"layout": {"floating": []}, "hidden": [], "floated": []})";
  const char* kWritten = R"({"version": 4, "layout": {"root": null, "floating": []}, "hidden": []})";
  const auto first = read(kStored);
  ASSERT_TRUE(first) << first.error();
  EXPECT_EQ(first->version, 1U);
  EXPECT_EQ(Json(dk::workspace_to_json(*first)), Json::parse(kWritten));

  const auto window = read(with_window(R"({"panels": ["history"], "rect": [10, 20, 300, 400]})"));
  ASSERT_TRUE(window) << window.error();
  EXPECT_EQ(Json(dk::workspace_to_json(*window))["layout"]["floating"][0],
            Json::parse(R"({"id": 0, "panels": ["history"], "active": 0, "rect": [10.0, 20.0, 300.0, 400.0]})"));

  const auto split = read(with_root(R"({"Split": {"axis": "horizontal", "size": {"Ratio": 0.5}, "first": {"Tabs": {"panels": ["canvas"], "active": 0}},
         "second": {"Dock": {"side": {"End": null}, "columns": [{"groups": [{"panels": ["tracks"], "active": 0, "flyout_width": null}]}]}}}})"));
  ASSERT_TRUE(split) << split.error();
  const Json root = Json(dk::workspace_to_json(*split))["layout"]["root"]["Split"];
  EXPECT_EQ(root["axis"], "X");
  EXPECT_EQ(root["second"]["Dock"]["side"], "End");
  EXPECT_EQ(root["second"]["Dock"]["columns"][0]["groups"][0],
            Json::parse(R"({"panels": ["tracks"], "active": 0, "minimized": false, "height": null})"));
}

}  // namespace

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <functional>

#include "tessaphon/theme/format.hpp"

namespace tessaphon::theme {
namespace {

using nlohmann::json;

json minimal_document() {
  return json{
      {"schema", "vantor-design-theme"},
      {"schema_version", 1},
      {"id", "test.theme"},
      {"seeds",
       {{"neutral", "#535353"},
        {"accent", "#378ef0"},
        {"status",
         {{"good", "#85dc6a"}, {"warn", "#e8b046"}, {"bad", "#ec5b62"}, {"info", "#378ef0"}}}}}};
}

std::string read_problems(std::string_view text) {
  const auto theme = read_theme_text(text);
  return theme ? std::string("accepted") : format_problem_list(theme.error());
}

std::string read_with(const std::function<void(json&)>& change) {
  json doc = minimal_document();
  change(doc);
  return read_problems(doc.dump());
}

TEST(ThemeDocument, RefusesBrokenTextsWithOneProblem) {
  std::string deep;
  for (int level = 0; level < 128; ++level) deep += '[';
  for (int level = 0; level < 128; ++level) deep += ']';
  std::string shallow;
  for (int level = 0; level < 127; ++level) shallow += '[';
  for (int level = 0; level < 127; ++level) shallow += ']';
  struct Case {
    std::string text;
    std::string problems;
  };
  const Case cases[] = {
      {"[]", "not a JSON object"},
      {"3", "not a JSON object"},
      {"true", "not a JSON object"},
      {shallow, "not a JSON object"},
      {deep, "not JSON: nesting deeper than 127 levels at line 1 column 128"},
      {"{\"a\":\n 1e400}", ""},
      {" \xEF\xBB\xBF{}", ""},
      {"{}", "schema: missing"},
      {"{\"schema_version\": 7}", "schema: missing"},
      {"{\"schema\": null}", "schema: expected a string"},
      {"{\"schema\": \"Vantor-Design-Theme\"}",
       "schema: schema is \"Vantor-Design-Theme\", not \"vantor-design-theme\""},
      {"{\"schema\": \"vantor-design-theme\"}", "schema_version: not a positive integer"},
      {"{\"schema\": \"vantor-design-theme\", \"schema_version\": 2}",
       "schema_version: schema_version 2 is newer than 1"},
      {"{\"schema\": \"vantor-design-theme\", \"schema_version\": 0}",
       "schema_version: not a positive integer"},
      {"{\"schema\": \"vantor-design-theme\", \"schema_version\": -1}",
       "schema_version: not a positive integer"},
      {"{\"schema\": \"vantor-design-theme\", \"schema_version\": 1.0}",
       "schema_version: not a positive integer"},
      {"{\"schema\": \"vantor-design-theme\", \"schema_version\": \"1\"}",
       "schema_version: not a positive integer"},
      {"{\"schema\": \"vantor-design-theme\", \"schema_version\": 1}",
       "id: missing\nseeds: missing"},
  };
  for (const Case& c : cases) {
    const std::string got = read_problems(c.text);
    if (c.problems.empty()) {
      EXPECT_TRUE(got.starts_with("not JSON: ")) << got;
      EXPECT_NE(got.find(" at line "), std::string::npos) << got;
    } else {
      EXPECT_EQ(got, c.problems) << c.text.substr(0, 60);
    }
  }
}

TEST(ThemeDocument, NumbersTooLargeForADoubleAreNotJson) {
  const std::string got = read_problems("{\"a\":\n 1e400}");
  EXPECT_TRUE(got.starts_with("not JSON: ")) << got;
  EXPECT_TRUE(got.ends_with(" at line 2 column 6")) << got;  // the last byte of the number
}

TEST(ThemeDocument, TextLengthLimitCountsEveryByte) {
  std::string text = minimal_document().dump();
  text += std::string(262144 - text.size(), ' ');
  EXPECT_EQ(read_problems(text), "accepted");
  EXPECT_EQ(read_problems(text + " "), "file is 262145 bytes; the limit is 262144");
  const std::string with_mark = "\xEF\xBB\xBF" + minimal_document().dump();
  EXPECT_EQ(read_problems(with_mark), "accepted");
  EXPECT_EQ(read_theme_text(with_mark).value(), read_theme_text(minimal_document().dump()).value());
}

TEST(ThemeDocument, ReportsEveryMemberProblemByPath) {
  using Change = std::function<void(json&)>;
  struct Case {
    const char* what;
    Change change;
    std::string problems;
  };
  const Case cases[] = {
      {"id missing, a seed not a colour, an unknown token",
       [](json& d) {
         d.erase("id");
         d["seeds"]["status"]["warn"] = "#12345";
         d["dark"] = {{"text.normall", "#000000"}};
       },
       "id: missing\nseeds.status.warn: not a colour\ndark.\"text.normall\": unknown token"},
      {"id not a string", [](json& d) { d["id"] = nullptr; }, "id: expected a string"},
      {"id refused", [](json& d) { d["id"] = "Test"; }, "id: a theme id starts with a-z or 0-9"},
      {"name not a string", [](json& d) { d["name"] = 3; }, "name: expected a string"},
      {"version negative", [](json& d) { d["version"] = -1; },
       "version: expected a non-negative integer"},
      {"version a fraction", [](json& d) { d["version"] = 1.5; },
       "version: expected a non-negative integer"},
      {"version too large", [](json& d) { d["version"] = 4294967296; },
       "version: expected a non-negative integer"},
      {"variants in capitals", [](json& d) { d["variants"] = "Both"; },
       "variants: expected one of the listed names"},
      {"variants a number", [](json& d) { d["variants"] = 1; }, "variants: expected a string"},
      {"contrast intent unknown", [](json& d) { d["contrast_intent"] = "high"; },
       "contrast_intent: expected one of the listed names"},
      {"icon pack refused", [](json& d) { d["icon_pack"] = "A"; },
       "icon_pack: expected an icon pack id: 2 to 64 of a-z, 0-9, '.', '_' or '-', starting with "
       "a-z or 0-9"},
      {"icon pack not a string", [](json& d) { d["icon_pack"] = false; },
       "icon_pack: expected a string"},
      {"seeds not an object", [](json& d) { d["seeds"] = "#ffffff"; }, "seeds: expected an object"},
      {"status seeds missing", [](json& d) { d["seeds"].erase("status"); },
       "seeds.status: missing"},
      {"neutral seed null", [](json& d) { d["seeds"]["neutral"] = nullptr; },
       "seeds.neutral: missing"},
      {"dark map of a light theme",
       [](json& d) {
         d["variants"] = "light";
         d["dark"] = {{"text.normal", "#000000"}};
       },
       "dark: the theme's variants leave this mode out"},
      {"seeds in the light map of a dark theme",
       [](json& d) {
         d["variants"] = "dark";
         d["light"] = {{"seeds", {{"neutral", "#000000"}}}};
       },
       "light: the theme's variants leave this mode out\nlight.seeds: the theme's variants leave "
       "this mode out"},
      {"a high-contrast dark map of a light theme",
       [](json& d) {
         d["variants"] = "light";
         d["high_contrast"] = {{"dark", {{"text.normal", "#000000"}}}};
       },
       "high_contrast.dark: the theme's variants leave this mode out"},
      {"translucent surface",
       [](json& d) {
         d["light"] = {{"surface.panel", "#ffffff80"},
                       {"surface.shadow", "#00000046"},
                       {"surface.control", "#ffffff80"}};
       },
       "light.\"surface.panel\": surfaces must be opaque"},
      {"references to nothing",
       [](json& d) {
         d["light"] = {
             {"state.selected", "{acent.soft}"}, {"state.hover", "{}"}, {"state.pressed", "{"}};
       },
       "light.\"state.hover\": reference {} names no token\nlight.\"state.pressed\": not a colour\n"
       "light.\"state.selected\": reference {acent.soft} names no token"},
      {"a colour map value not a string",
       [](json& d) {
         d["light"] = {{"text.normal", 3}};
       },
       "light.\"text.normal\": not a colour"},
      {"a map not an object", [](json& d) { d["light"] = 3; }, "light: expected an object"},
      {"seeds out of place",
       [](json& d) {
         d["high_contrast"] = {{"light", {{"seeds", json::object()}}}};
         d["apps"] = {{"tessaphon", {{"light", {{"seeds", json::object()}}}}}};
       },
       "high_contrast.light.seeds: seeds are set in the theme's own light and dark maps only\n"
       "apps.tessaphon.light.seeds: seeds are set in the theme's own light and dark maps only"},
      {"a seed override not a colour",
       [](json& d) {
         d["light"] = {{"seeds", {{"accent", "blue"}}}};
       },
       "light.seeds.accent: not a colour"},
      {"application rows",
       [](json& d) {
         d["apps"] = {{"Tessaphon", json::object()},
                      {"other", {{"sizes", "compact"}, {"light", {{"nothing.here", "#000000"}}}}},
                      {"plain", 3}};
       },
       "apps.Tessaphon: not an app id: use 2 to 64 of a-z, 0-9, '.', '_' or '-', starting with a-z "
       "or 0-9\n"
       "apps.other.sizes: unknown token\napps.plain: expected an object"},
      {"radius incomplete",
       [](json& d) {
         d["shape"] = {{"radius", {{"control", 4}}}};
       },
       "shape.radius.surface: missing\nshape.radius.window: missing\nshape.radius.panel: missing\n"
       "shape.radius.button: missing"},
      {"negative radius",
       [](json& d) {
         d["shape"] = {
             {"radius",
              {{"control", -1}, {"surface", 1}, {"window", 1}, {"panel", 1}, {"button", "full"}}}};
       },
       "shape.radius.control: expected a length: a number of 0 or more, or \"full\""},
      {"grip values",
       [](json& d) {
         d["shape"] = {{"grip", {{"count", 2.5}, {"width", 0.25}, {"gap", 17}, {"mark", "line"}}}};
       },
       "shape.grip.mark: expected \"ticks\", \"dots\" or \"bar\"\nshape.grip.count: expected a "
       "number\n"
       "shape.grip.width: outside 0.5 to 8\nshape.grip.gap: outside 0.5 to 16"},
      {"grip count above its range",
       [](json& d) {
         d["shape"] = {{"grip", {{"count", 40}}}};
       },
       "shape.grip.count: outside 1 to 32"},
      {"edge bevel of no width",
       [](json& d) {
         d["shape"] = {{"edge", {{"bevel", {{"width", 0}}}}}};
       },
       "shape.edge: expected \"flat\" or {\"bevel\": {\"width\": n}} with n above 0"},
      {"edge named bevel",
       [](json& d) {
         d["shape"] = {{"edge", "bevel"}};
       },
       "shape.edge: expected \"flat\" or {\"bevel\": {\"width\": n}} with n above 0"},
      {"knob and wells",
       [](json& d) {
         d["shape"] = {{"knob", "square"}, {"wells", 1}};
       },
       "shape.knob: expected \"round\" or \"tab\"\nshape.wells: expected \"square\" or \"round\""},
      {"radius offset not a number",
       [](json& d) {
         d["shape"] = {{"radius_offset", {{"window", "2"}}}};
       },
       "shape.radius_offset.window: expected a number"},
      {"locator out of range",
       [](json& d) {
         d["shape"] = {{"locator", {{"square", 17}}}};
       },
       "shape.locator.square: outside 1 to 16"},
      {"a shape inside an application row",
       [](json& d) {
         d["apps"] = {{"tessaphon", {{"shape", {{"knob", 0}}}}}};
       },
       "apps.tessaphon.shape.knob: expected \"round\" or \"tab\""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(read_with(c.change), c.problems) << c.what;
  }
}

TEST(ThemeDocument, ReadsEveryMember) {
  json doc = minimal_document();
  doc["name"] = "";
  doc["version"] = 0;
  doc["variants"] = "both";
  doc["contrast_intent"] = "low";
  doc["icon_pack"] = "icons.one";
  doc["sizes"] = "ignored";
  doc["light"] = {{"seeds", {{"neutral", "#f0f0f0"}, {"status", {{"good", "#4e712e"}}}}},
                  {"state.selected", "{accent.soft}"},
                  {"accent.solid", "#378EF0"}};
  doc["high_contrast"] = {{"dark", {{"text.normal", "#ffffff"}}}, {"other", 1}};
  doc["apps"] = {{"tessaphon", {{"dark", {{"accent.solid", "#4084c4"}}}}}};
  doc["shape"] = {
      {"radius",
       {{"control", "full"}, {"surface", 1}, {"window", 2}, {"panel", 0}, {"button", 999}}},
      {"radius_offset", {{"control", -2.5}}},
      {"edge", {{"bevel", {{"width", 1}}}}},
      {"grip", {{"length", 32}, {"count", 1}}},
      {"knob", "tab"}};
  const auto theme = read_theme_text(doc.dump());
  ASSERT_TRUE(theme.has_value()) << format_problem_list(theme.error());
  EXPECT_EQ(theme->name, "");
  EXPECT_EQ(theme->version, 0u);
  EXPECT_EQ(theme->contrast_intent, ContrastIntent::Low);
  EXPECT_EQ(theme->icon_pack->text(), "icons.one");
  EXPECT_EQ(theme->seed_overrides[0].neutral, rgba(0xf0, 0xf0, 0xf0));
  EXPECT_EQ(theme->seed_overrides[0].good, rgba(0x4e, 0x71, 0x2e));
  EXPECT_FALSE(theme->seed_overrides[0].accent.has_value());
  EXPECT_EQ(theme->overrides.light.references.at(ColorRole::StateSelected), ColorRole::AccentSoft);
  EXPECT_FALSE(theme->overrides.light.colours.contains(ColorRole::StateSelected));
  EXPECT_EQ(theme->overrides.light.colours.at(ColorRole::AccentSolid), rgba(0x37, 0x8e, 0xf0));
  EXPECT_EQ(theme->high_contrast.dark.colours.at(ColorRole::TextNormal), kOpaqueWhite);
  ASSERT_EQ(theme->apps.size(), 1u);
  EXPECT_EQ(theme->apps.begin()->first.text(), "tessaphon");
  const ShapeOverrides& shape = theme->shape.value();
  EXPECT_EQ(shape.radius->control, kFullLength);
  EXPECT_EQ(shape.radius->button, kFullLength);
  EXPECT_EQ(shape.radius->pill, kFullLength);
  EXPECT_EQ(shape.radius_offset->control, -2.5f);
  EXPECT_EQ(shape.radius_offset->surface, 0.0f);
  EXPECT_EQ(shape.edge, (EdgeStyle{true, 1.0f}));
  EXPECT_EQ(shape.grip->length, 32.0f);
  EXPECT_EQ(shape.grip->count, 1);
  EXPECT_FALSE(shape.grip->mark.has_value());
  EXPECT_EQ(shape.knob, KnobStyle::Tab);

  json defaults = minimal_document();
  defaults["shape"] = nullptr;
  defaults["name"] = nullptr;
  const auto plain = read_theme_text(defaults.dump()).value();
  EXPECT_EQ(plain, read_theme_text(minimal_document().dump()).value());
  EXPECT_EQ(plain.name, "test.theme");
  EXPECT_EQ(plain.version, 1u);
  EXPECT_FALSE(plain.shape.has_value());
}

TEST(ThemeDocument, ARepeatedKeyKeepsItsLastValue) {
  std::string text = minimal_document().dump();
  text.insert(1, "\"id\": \"Bad Id\", ");
  const auto theme = read_theme_text(text);
  ASSERT_TRUE(theme.has_value());
  EXPECT_EQ(theme->id.text(), "test.theme");
}

TEST(ThemeRecord, CopiesShareIdentifiersAndOwnTheirMaps) {
  const DesignTheme theme = read_theme_text(minimal_document().dump()).value();
  DesignTheme copy = theme;
  EXPECT_EQ(copy.id.text().data(), theme.id.text().data());
  copy.overrides.light.colours[ColorRole::TextNormal] = kOpaqueBlack;
  EXPECT_TRUE(theme.overrides.light.colours.empty());
}

}  // namespace
}  // namespace tessaphon::theme

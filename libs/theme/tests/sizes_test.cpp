#include "tessaphon/theme/sizes.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <fstream>
#include <functional>
#include <sstream>

namespace tessaphon::theme {
namespace {

using nlohmann::json;

std::string file_text(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

json compact_document() {
  return json::parse(file_text("data/compact.json"));
}

std::string read_problems(std::string_view text) {
  const auto set = read_size_preset(text);
  return set ? std::string("accepted") : format_problem_list(set.error());
}

std::string read_with(const std::function<void(json&)>& change) {
  json doc = compact_document();
  change(doc);
  return read_problems(doc.dump());
}

TEST(SizePresets, BuiltInPresetsHoldTheirValues) {
  const SizeSet& compact = compact_size_set();
  const SizeSet& comfortable = comfortable_size_set();
  EXPECT_EQ(compact.id, "compact");
  EXPECT_EQ(compact.name, "Compact");
  EXPECT_EQ(comfortable.name, "Comfortable");
  EXPECT_EQ(compact.base.size.control_md, 24.0f);
  EXPECT_EQ(comfortable.base.size.control_md, 30.0f);
  EXPECT_EQ(compact.base.radius.control, 3.0f);
  EXPECT_EQ(comfortable.base.radius.control, 6.0f);
  EXPECT_EQ(compact.base.radius.button, kFullLength);
  EXPECT_EQ(comfortable.base.radius.pill, kFullLength);
  EXPECT_EQ(compact.base.stroke.icon, 0.0729f);
  EXPECT_EQ(comfortable.base.typography[3].font, FontRole::UiSemibold);
  EXPECT_EQ(comfortable.base.typography[7].font, FontRole::Mono);
  EXPECT_EQ(comfortable.base.size.row_text, 21.0f);
  EXPECT_EQ(&compact_size_set(), &compact);
  // Every number of the compact preset is at most the comfortable one's.
  SizeBase small = compact.base;
  SizeBase large = comfortable.base;
  const auto small_keys = size_key_list(small);
  const auto large_keys = size_key_list(large);
  for (std::size_t index = 0; index < kSizeKeyCount; ++index) {
    if (small_keys[index].number) {
      EXPECT_LE(*small_keys[index].number, *large_keys[index].number) << small_keys[index].key;
    }
  }
}

TEST(SizePresets, KeyListBindsEveryFieldOnce) {
  SizeBase base;
  auto keys = size_key_list(base);
  EXPECT_EQ(keys.front().key, "base.size.control.sm");
  EXPECT_EQ(keys.back().key, "base.typography.display.font");
  float value = 1;
  for (SizeKey& key : keys) {
    if (key.number) *key.number = value++;
  }
  EXPECT_EQ(base.size.control_sm, 1.0f);
  EXPECT_EQ(base.size.page_link, 70.0f);
  EXPECT_EQ(base.space.gap_tight, 71.0f);
  EXPECT_EQ(base.space.inset_page_gap, 88.0f);
  EXPECT_EQ(base.radius.pill, 94.0f);
  EXPECT_EQ(base.stroke.icon, 102.0f);
  EXPECT_EQ(base.typography[8].line_height, 120.0f);
}

TEST(SizePresets, RefusesBrokenTexts) {
  std::string text = compact_document().dump();
  text += std::string(262144 - text.size(), '\n');
  EXPECT_EQ(read_problems(text), "accepted");
  EXPECT_EQ(read_problems(text + " "), "file is 262145 bytes; the limit is 262144");
  EXPECT_EQ(read_problems("\xEF\xBB\xBF" + compact_document().dump()), "accepted");
  EXPECT_EQ(read_problems("[1]"), "not a JSON object");
  EXPECT_TRUE(read_problems("{").starts_with("not JSON: "));
  EXPECT_EQ(read_problems("{\"schema\": 1}"), "schema: expected a string");
  EXPECT_EQ(read_problems("{\"schema\": \"vantor-design-theme\"}"),
            "schema: schema is \"vantor-design-theme\", not \"vantor-design-sizes\"");
  for (const char* version : {"1.0", "0", "-1", "\"1\"", "null"}) {
    EXPECT_EQ(
        read_problems(
            std::string("{\"schema\": \"vantor-design-sizes\", \"id\": 3, \"schema_version\": ") +
            version + "}"),
        "schema_version: not a positive integer")
        << version;
  }
  EXPECT_EQ(read_problems("{\"schema\": \"vantor-design-sizes\", \"schema_version\": 2}"),
            "schema_version: schema_version 2 is newer than 1");
}

std::string all_missing(const char* group, std::size_t from, std::size_t to) {
  SizeBase base;
  const auto keys = size_key_list(base);
  std::string text;
  for (std::size_t index = from; index < to; ++index) {
    std::string path(keys[index].key);
    (void)group;
    text += path + ": missing";
    if (index + 1 < to) text += '\n';
  }
  return text;
}

TEST(SizePresets, ReportsEveryMemberProblem) {
  using Change = std::function<void(json&)>;
  struct Case {
    const char* what;
    Change change;
    std::string problems;
  };
  const Case cases[] = {
      {"no name", [](json& d) { d.erase("name"); }, "accepted"},
      {"id refused and name not a string",
       [](json& d) {
         d["id"] = "-x";
         d["name"] = 1;
       },
       "id: a theme id starts with a-z or 0-9\nname: expected a string"},
      {"null base", [](json& d) { d["base"] = nullptr; }, "base: missing"},
      {"base not an object", [](json& d) { d["base"] = 3; }, "base: expected an object"},
      {"empty base", [](json& d) { d["base"] = json::object(); }, all_missing("base", 0, 130)},
      {"a string for a number", [](json& d) { d["base"]["size"]["button"] = "30"; },
       "base.size.button: expected a number\nbase.size.button: missing"},
      {"a number for a group", [](json& d) { d["base"]["size"] = 5; },
       "base.size: expected an object\n" + all_missing("size", 0, 70)},
      {"lengths",
       [](json& d) {
         d["base"]["radius"]["control"] = "Full";
         d["base"]["radius"]["surface"] = 64.5;
         d["base"]["radius"]["window"] = -1;
         d["base"]["radius"]["panel"] = 999;
       },
       "base.radius.control: expected a length: a number of 0 or more, or "
       "\"full\"\nbase.radius.control: missing"},
      {"lengths out of range",
       [](json& d) {
         d["base"]["radius"]["surface"] = 64.5;
         d["base"]["radius"]["window"] = -1;
         d["base"]["radius"]["panel"] = 999;
       },
       "base.radius.surface: outside 0 to 64\nbase.radius.window: outside 0 to 64"},
      {"too large for a float",
       [](json& d) {
         d["base"]["size"]["button"] = 1e39;
         d["base"]["radius"]["control"] = 1e39;
       },
       "base.size.button: outside 16 to 48\nbase.radius.control: outside 0 to 64"},
      {"unknown members",
       [](json& d) {
         d["base"]["size"]["foo"] = 1;
         d["extra"] = 1;
       },
       "base.size.foo: unknown token"},
      {"a bevel edge and a numeric font",
       [](json& d) {
         d["base"]["edge"] = {{"bevel", {{"width", 1}}}};
         d["base"]["typography"]["mono"]["font"] = 2;
       },
       "base.edge: expected \"flat\"\nbase.typography.mono.font: expected a string\nbase.edge: "
       "missing\n"
       "base.typography.mono.font: missing"},
      {"an unknown font", [](json& d) { d["base"]["typography"]["mono"]["font"] = "serif"; },
       "base.typography.mono.font: expected \"ui\", \"ui_semibold\" or "
       "\"mono\"\nbase.typography.mono.font: missing"},
      {"a dotted member name",
       [](json& d) {
         d["base"]["size"].erase("button");
         d["base"]["size.button"] = 24;
       },
       "accepted"},
      {"range before ordering",
       [](json& d) {
         d["base"]["stroke"]["icon"] = 0.3;
         d["base"]["size"]["icon"]["glyph_sm"] = 13;
       },
       "base.stroke.icon: outside 0.02 to 0.2"},
      {"ordering rules",
       [](json& d) {
         d["base"]["size"]["icon"]["glyph_sm"] = 13;
         d["base"]["size"]["row"]["text"] = 15;
         d["base"]["typography"]["title"]["line_height"] = 12;
       },
       "base.size.icon.glyph_sm: must be at most base.size.icon.sm\n"
       "base.size.row.text: must be at least base.typography.body.line_height\n"
       "base.typography.title.line_height: must be at least the role's size"},
      {"equal sizes pass the ordering", [](json& d) { d["base"]["size"]["icon"]["glyph_sm"] = 12; },
       "accepted"},
  };
  for (const Case& c : cases) EXPECT_EQ(read_with(c.change), c.problems) << c.what;
}

TEST(SizePresets, ARepeatedKeyKeepsItsLastValue) {
  std::string text = compact_document().dump();
  text.insert(1, "\"id\": \"X\", ");
  const auto set = read_size_preset(text);
  ASSERT_TRUE(set.has_value());
  EXPECT_EQ(set->id, "compact");
  EXPECT_EQ(*set, compact_size_set());
}

}  // namespace
}  // namespace tessaphon::theme

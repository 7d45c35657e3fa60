#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "tessaphon/keymap/command_ref.hpp"

namespace {

using namespace tessaphon::keymap;
using nlohmann::json;

CommandRef ref(std::string id, json params = nullptr) {
  return CommandRef{std::move(id), CommandParams(std::move(params))};
}

std::string canonical(const json& value) {
  std::string out;
  write_canonical_json(value, out);
  return out;
}

std::string display(const CommandRef& command) {
  std::string out;
  command_ref_display(command, out);
  return out;
}

TEST(CommandRefWriter, CanonicalTexts) {
  json built_backwards = json::object();
  built_backwards["b"] = 1;
  built_backwards["a"] = json{{"z", true}, {"y", nullptr}};
  struct Case {
    json value;
    const char* text;
  };
  const Case cases[] = {
      {nullptr, "null"},
      {true, "true"},
      {-42, "-42"},
      {1, "1"},
      {1.0, "1.0"},
      {0.1, "0.1"},
      {1e300, "1e+300"},
      {std::uint64_t{18446744073709551615u}, "18446744073709551615"},
      {json::array(), "[]"},
      {json::object(), "{}"},
      {"", "\"\""},
      {built_backwards, "{\"a\":{\"y\":null,\"z\":true},\"b\":1}"},
      {json::array({1, "x", json::array({2.5})}), "[1,\"x\",[2.5]]"},
      {json{{"B", 1}, {"a", 2}, {"\u00E9", 3}, {"ab", 4}},
       "{\"B\":1,\"a\":2,\"ab\":4,\"\u00E9\":3}"},  // byte order, prefix first
  };
  for (const auto& c : cases) EXPECT_EQ(canonical(c.value), c.text) << c.value.dump();
}

TEST(CommandRefWriter, StringEscapes) {
  struct Case {
    std::string value;
    const char* text;
  };
  const Case cases[] = {
      {"a\tb", "\"a\\tb\""},
      {"\n\r", "\"\\n\\r\""},
      {"\b\f", "\"\\u0008\\u000c\""},
      {std::string("\x01\x1f", 2), "\"\\u0001\\u001f\""},
      {"say \"hi\" \\ o/", "\"say \\\"hi\\\" \\\\ o/\""},
      {"\x7F\u00E9\u4E2D", "\"\x7F\u00E9\u4E2D\""},
      {std::string("a\0b", 3), "\"a\\u0000b\""},
  };
  for (const auto& c : cases) {
    std::string out;
    write_json_string(c.value, out);
    EXPECT_EQ(out, c.text);
  }
}

TEST(CommandRefKeys, EmptyParamsBorrowTheIdAndCompareEqual) {
  const CommandRef null_params = ref("edit.cut");
  const CommandRef empty_object = ref("edit.cut", json::object());
  EXPECT_EQ(make_binding_key(null_params).text(), "edit.cut");
  EXPECT_TRUE(make_binding_key(null_params).borrowed());
  EXPECT_EQ(make_binding_key(empty_object).text(), "edit.cut");
  EXPECT_TRUE(command_ref_eq(null_params, empty_object));
  EXPECT_EQ(display(empty_object), "edit.cut");

  EXPECT_EQ(make_binding_key(ref("x", json::array())).text(), "x []");
  EXPECT_EQ(make_binding_key(ref("x", "")).text(), "x \"\"");
  EXPECT_FALSE(command_ref_eq(ref("x", json::array()), ref("x")));
  EXPECT_FALSE(command_ref_eq(ref("x"), ref("y")));
}

TEST(CommandRefKeys, IntegerAndFloatParamsDiffer) {
  const CommandRef one = ref("zoom", 1);
  const CommandRef one_float = ref("zoom", 1.0);
  EXPECT_EQ(make_binding_key(one).text(), "zoom 1");
  EXPECT_EQ(make_binding_key(one_float).text(), "zoom 1.0");
  EXPECT_FALSE(command_ref_eq(one, one_float));
  EXPECT_FALSE(command_ref_eq(ref("zoom", json{{"by", {1}}}), ref("zoom", json{{"by", {1.0}}})));
  EXPECT_TRUE(command_ref_eq(ref("zoom", std::uint64_t{7}), ref("zoom", std::int64_t{7})));
  EXPECT_TRUE(
      command_ref_eq(ref("zoom", json{{"a", 1}, {"b", 2}}), ref("zoom", json{{"b", 2}, {"a", 1}})));
}

TEST(CommandRefReader, AcceptedTexts) {
  struct Case {
    std::string text;
    const char* id;
    json params;
  };
  const Case cases[] = {
      {"edit.copy", "edit.copy", nullptr},
      {"track.nudge {\"by\":2}", "track.nudge", json{{"by", 2}}},
      {"track.nudge  {\"by\":2}", "track.nudge", json{{"by", 2}}},
      {"track.nudge { \"by\" : 2 }\n", "track.nudge", json{{"by", 2}}},
      {"track.nudge {\"by\":1,\"by\":2}", "track.nudge", json{{"by", 2}}},
      {"zoom 2", "zoom", 2},
      {"open \"a b\"", "open", "a b"},
      {"\u0444\u0430\u0439\u043B:open null", "\u0444\u0430\u0439\u043B:open", nullptr},
  };
  for (const auto& c : cases) {
    const auto parsed = parse_command_ref(c.text);
    ASSERT_TRUE(parsed) << c.text;
    EXPECT_EQ(parsed->id, c.id);
    EXPECT_EQ(parsed->params.value(), c.params) << c.text;
  }
  // A reader's result written back is the canonical key.
  EXPECT_EQ(make_binding_key(*parse_command_ref("go { \"b\": [1, 2.0], \"a\": null }")).text(),
            "go {\"a\":null,\"b\":[1,2.0]}");
}

TEST(CommandRefReader, RefusedTexts) {
  for (const std::string& text : {
           std::string("edit.copy "),
           std::string("x {} y"),
           std::string("x {}}"),
           std::string(" edit.copy"),
           std::string(""),
           std::string("x {\"a\":}"),
           std::string("ed\tit"),
           std::string("ed\u00A0it"),
           std::string("ed\u3000it 1"),
       }) {
    EXPECT_FALSE(parse_command_ref(text)) << text;
  }
}

TEST(CommandRefReader, TwoHundredFiftySixBytesAreRead) {
  const std::string id256(256, 'c');
  EXPECT_EQ(parse_command_ref(id256)->id, id256);
  EXPECT_FALSE(parse_command_ref(id256 + "c"));
  const std::string with_params = std::string(250, 'c') + " [1,2]";
  ASSERT_EQ(with_params.size(), 256u);
  EXPECT_EQ(parse_command_ref(with_params)->params.value(), json::array({1, 2}));
}

}  // namespace

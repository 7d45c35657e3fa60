#include "tessaphon/tssn/json_value_writer.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include <nlohmann/json.hpp>

using namespace tessaphon::tssn;
using Json = nlohmann::json;

namespace {

std::string written(const Json& value, JsonWriter::Layout layout) {
  JsonWriter out(layout);
  write_json_value(out, value);
  return out.text();
}

std::string compact(const Json& value) { return written(value, JsonWriter::Layout::Compact); }
std::string pretty(const Json& value) { return written(value, JsonWriter::Layout::Pretty); }

// {"a": [1, 2], "b": {}}
Json nested() {
  Json value = Json::object();
  value["b"] = Json::object();
  value["a"] = Json::array({1, 2});
  return value;
}

}  // namespace

TEST(JsonValueWriter, WritesBothLayoutsWithoutATrailingNewline) {
  EXPECT_EQ(pretty(nested()),
            "{\n"
            "  \"a\": [\n"
            "    1,\n"
            "    2\n"
            "  ],\n"
            "  \"b\": {}\n"
            "}");
  EXPECT_EQ(compact(nested()), R"({"a":[1,2],"b":{}})");
  EXPECT_EQ(compact(Json::array()), "[]");
  EXPECT_EQ(pretty(Json::array({Json::array(), Json::object(), nullptr})), "[\n  [],\n  {},\n  null\n]");
}

TEST(JsonValueWriter, OrdersKeysByTheirBytes) {
  Json value = Json::object();
  value["b"] = 1;
  value["a"] = 2;
  value["B"] = 3;
  value["\xC3\xA9"] = 4;
  EXPECT_EQ(compact(value), "{\"B\":3,\"a\":2,\"b\":1,\"\xC3\xA9\":4}");
}

TEST(JsonValueWriter, WritesNumbersInTheirShortestFormWithoutAPlusSign) {
  struct Case {
    Json value;
    const char* text;
  };
  const Case cases[] = {
      {1.0, "1.0"},
      {0.1, "0.1"},
      {1e15, "1000000000000000.0"},
      {1e16, "1e16"},
      {1.2345678901234568e17, "1.2345678901234568e17"},
      {0.00001, "0.00001"},
      {0.000001, "1e-6"},
      {2.5e-7, "2.5e-7"},
      {-2.5, "-2.5"},
      {0.0, "0.0"},
      {-0.0, "-0.0"},
      {std::nan(""), "null"},
      {std::numeric_limits<double>::infinity(), "null"},
      {std::uint64_t{18446744073709551615u}, "18446744073709551615"},
      {std::int64_t{-9223372036854775807 - 1}, "-9223372036854775808"},
      {true, "true"},
      {nullptr, "null"},
  };
  for (const auto& c : cases) EXPECT_EQ(compact(c.value), c.text) << c.text;
}

TEST(JsonValueWriter, EscapesControlBytesAndRepairsTextThatIsNotUtf8) {
  EXPECT_EQ(compact("a\tb"), R"("a\tb")");
  EXPECT_EQ(compact(std::string("\x01\x1f\"\\", 4)), R"("\u0001\u001f\"\\")");
  EXPECT_EQ(compact("caf\xC3\xA9 / \x7F"), "\"caf\xC3\xA9 / \x7F\"");
  EXPECT_EQ(compact("a\xFF"), "\"a\xEF\xBF\xBD\"");
  EXPECT_EQ(compact(Json{{"k\xFF", 1}}), "{\"k\xEF\xBF\xBD\":1}");
}

TEST(JsonValueWriter, StopsAtTheFirstByteABoundedWriterRefuses) {
  Json big = Json::array();
  for (int i = 0; i < 1000; ++i) big.push_back("0123456789");
  auto out = JsonWriter::bounded(20, JsonWriter::Layout::Compact);
  write_json_value(out, big);
  EXPECT_TRUE(out.overflowed());
  EXPECT_EQ(out.text(), R"(["0123456789","01234)");
  auto fits = JsonWriter::bounded(18, JsonWriter::Layout::Compact);
  write_json_value(fits, nested());
  EXPECT_FALSE(fits.failed());
  EXPECT_EQ(std::move(fits).finish(), R"({"a":[1,2],"b":{}})");
}

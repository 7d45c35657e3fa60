#include "tessaphon/tssn/json_writer.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace tessaphon::tssn;

namespace {

std::string f64_text(double v) {
  JsonWriter w;
  w.value_f64(v);
  return w.text();
}

std::string f32_text(float v) {
  JsonWriter w;
  w.value_f32(v);
  return w.text();
}

void write_sample(JsonWriter& w) {
  w.begin_object();
  w.member_u64("format_version", 1);
  w.member("name", "Tab\there \x01 caf\xC3\xA9 \"q\" \\ / \x7F");
  w.key("list");
  w.begin_array();
  w.value_i64(-3);
  w.begin_object();
  w.end_object();
  w.begin_array();
  w.end_array();
  w.value_null();
  w.end_array();
  w.key("empty");
  w.begin_object();
  w.end_object();
  w.member("on", true);
  w.end_object();
}

}  // namespace

TEST(JsonWriter, LaysOutNestedContainersWithTwoSpaceIndentation) {
  JsonWriter w;
  write_sample(w);
  EXPECT_EQ(w.text(),
            "{\n"
            "  \"format_version\": 1,\n"
            "  \"name\": \"Tab\\there \\u0001 caf\xC3\xA9 \\\"q\\\" \\\\ / \x7F\",\n"
            "  \"list\": [\n"
            "    -3,\n"
            "    {},\n"
            "    [],\n"
            "    null\n"
            "  ],\n"
            "  \"empty\": {},\n"
            "  \"on\": true\n"
            "}");
}

TEST(JsonWriter, EscapesEveryControlCharacter) {
  struct Case { std::string in; const char* out; };
  const Case cases[] = {
      {"\b\f\n\r\t", "\"\\b\\f\\n\\r\\t\""},
      {std::string("\0", 1), "\"\\u0000\""},
      {"\x1F", "\"\\u001f\""},
      {"\x0B", "\"\\u000b\""},
  };
  for (const auto& c : cases) {
    JsonWriter w;
    w.value(c.in);
    EXPECT_EQ(w.text(), c.out);
  }
}

TEST(JsonWriter, WritesFloatsInShortestFormWithTheirWidthsRanges) {
  struct Case { double v; const char* text; };
  const Case f64[] = {
      {48000.0, "48000.0"}, {120.0, "120.0"}, {0.0, "0.0"}, {-0.0, "-0.0"},
      {1e16, "1e+16"}, {9999999999999998.0, "9999999999999998.0"}, {0.00001, "0.00001"},
      {0.000001, "1e-6"}, {2.5e-7, "2.5e-7"}, {0.1, "0.1"}, {-1.5, "-1.5"},
      {1.7976931348623157e308, "1.7976931348623157e+308"}, {5e-324, "5e-324"},
      {123456.789, "123456.789"}, {1e15, "1000000000000000.0"},
  };
  for (const auto& c : f64) EXPECT_EQ(f64_text(c.v), c.text) << c.text;
  struct Case32 { float v; const char* text; };
  const Case32 f32[] = {
      {0.000001f, "0.000001"}, {1e13f, "1e+13"}, {1e12f, "1000000000000.0"}, {0.1f, "0.1"},
      {-6.0f, "-6.0"}, {0.70710677f, "0.70710677"}, {251.18864f, "251.18864"}, {1e-7f, "1e-7"},
  };
  for (const auto& c : f32) EXPECT_EQ(f32_text(c.v), c.text) << c.text;
  EXPECT_EQ(f64_text(std::nan("")), "null");
  EXPECT_EQ(f64_text(-std::numeric_limits<double>::infinity()), "null");
  EXPECT_EQ(f32_text(std::numeric_limits<float>::quiet_NaN()), "null");
}

TEST(JsonWriter, CounterAndBoundedBufferAgreeWithTheGrowableBuffer) {
  JsonWriter grow;
  write_sample(grow);
  JsonWriter count = JsonWriter::counter();
  write_sample(count);
  EXPECT_EQ(count.size(), grow.text().size());
  EXPECT_FALSE(count.failed());

  JsonWriter exact = JsonWriter::bounded(grow.text().size());
  write_sample(exact);
  EXPECT_FALSE(exact.overflowed());
  EXPECT_EQ(std::move(exact).finish().value(), grow.text());

  JsonWriter short_by_one = JsonWriter::bounded(grow.text().size() - 1);
  write_sample(short_by_one);
  EXPECT_TRUE(short_by_one.overflowed());
  EXPECT_EQ(short_by_one.text(), grow.text().substr(0, grow.text().size() - 1));
  EXPECT_EQ(std::move(short_by_one).finish().error(), "failed to write whole buffer");
}

TEST(JsonWriter, TheCompactLayoutDropsEveryNewlineAndSpace) {
  JsonWriter w(JsonWriter::Layout::Compact);
  write_sample(w);
  const std::string expected =
      "{\"format_version\":1,\"name\":\"Tab\\there \\u0001 caf\xC3\xA9 \\\"q\\\" \\\\ / \x7F\","
      "\"list\":[-3,{},[],null],\"empty\":{},\"on\":true}";
  EXPECT_EQ(w.text(), expected);
  JsonWriter count = JsonWriter::counter(JsonWriter::Layout::Compact);
  write_sample(count);
  EXPECT_EQ(count.size(), expected.size());
  JsonWriter short_by_one = JsonWriter::bounded(expected.size() - 1, JsonWriter::Layout::Compact);
  write_sample(short_by_one);
  EXPECT_TRUE(short_by_one.overflowed());
}

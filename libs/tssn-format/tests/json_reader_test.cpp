#include "tessaphon/tssn/json_reader.hpp"
#include "tessaphon/tssn/document.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>

using namespace tessaphon::tssn;

namespace {

// A record with one field of each rule, to exercise the reading frame.
struct Probe {
  std::uint32_t id = 0;
  std::string name;
  std::optional<std::uint64_t> folder;
  bool flag = true;
  std::vector<float> pan;
  std::uint8_t color[3] = {0, 0, 0};
};

constexpr std::string_view kKinds[] = {"Audio", "Aux", "Master"};

using Field = JsonReader::Field<Probe>;
constexpr Field kProbeFields[] = {
    {"id", JsonReader::FieldRule::Required, [](JsonReader& r, Probe& p) { return r.read_u32(p.id); }},
    {"name", JsonReader::FieldRule::Required, [](JsonReader& r, Probe& p) { return r.read_string(p.name); }},
    {"folder", JsonReader::FieldRule::Optional,
     [](JsonReader& r, Probe& p) {
       return r.read_optional(p.folder, [](JsonReader& rr, std::uint64_t& v) { return rr.read_u64(v); });
     }},
    {"flag", JsonReader::FieldRule::Default, [](JsonReader& r, Probe& p) { return r.read_bool(p.flag); }},
    {"pan", JsonReader::FieldRule::Default,
     [](JsonReader& r, Probe& p) { return r.read_list(p.pan, [](JsonReader& rr, float& f) { return rr.read_f32(f); }); }},
    {"color", JsonReader::FieldRule::Default,
     [](JsonReader& r, Probe& p) {
       return r.read_array(p.color, "an array of length 3", [](JsonReader& rr, std::uint8_t& v) { return rr.read_u8(v); });
     }},
};
constexpr JsonReader::Record<Probe> kProbe{"struct Probe", "struct Probe with 6 elements", kProbeFields};

std::expected<Probe, ReadError> read_probe(std::string_view text) {
  JsonReader r(text);
  Probe p;
  if (!r.read_record(kProbe, p) || !r.finish()) return std::unexpected(r.take_error());
  return p;
}

std::string refusal(std::string_view text, const std::function<bool(JsonReader&)>& read) {
  JsonReader r(text);
  if (read(r) && r.finish()) return "accepted";
  return r.error().display();
}

}  // namespace

TEST(JsonReader, ReadsRecordsInObjectAndArrayForm) {
  auto p = read_probe(R"({"name": "x", "zzz": {"deep": [1, {"a": null}]}, "id": 7, "pan": [-1, 0.5]})");
  ASSERT_TRUE(p) << p.error().display();
  EXPECT_EQ(p->id, 7u);
  EXPECT_EQ(p->name, "x");
  EXPECT_FALSE(p->folder);
  EXPECT_TRUE(p->flag);
  EXPECT_EQ(p->pan, (std::vector<float>{-1.0f, 0.5f}));

  p = read_probe(R"([3, "n\u00e9\ud83c\udfb5", 12])");
  ASSERT_TRUE(p) << p.error().display();
  EXPECT_EQ(p->name, "n\xC3\xA9\xF0\x9F\x8E\xB5");
  EXPECT_EQ(p->folder, 12u);
  EXPECT_TRUE(p->flag);

  p = read_probe(R"([3, "n", null, false, [], [1, 2, 255]])");
  ASSERT_TRUE(p) << p.error().display();
  EXPECT_FALSE(p->flag);
  EXPECT_EQ(p->color[2], 255);
}

TEST(JsonReader, RefusesRecordsWithExactMessagesAndPositions) {
  struct Case { const char* text; const char* message; };
  const Case cases[] = {
      {"", "EOF while parsing a value at line 1 column 0"},
      {"\n\n", "EOF while parsing a value at line 3 column 0"},
      {"\xEF\xBB\xBF{}", "expected value at line 1 column 1"},
      {"null", "invalid type: null, expected struct Probe at line 1 column 4"},
      {"\"s\"", "invalid type: string \"s\", expected struct Probe at line 1 column 3"},
      {"{\"id\": 1}", "missing field `name` at line 1 column 9"},
      {"{}", "missing field `id` at line 1 column 2"},
      {"{\"id\": 1, \"id\": 2}", "duplicate field `id` at line 1 column 14"},
      {"{\"id\" : 1, \"id\"  : 2}", "duplicate field `id` at line 1 column 17"},
      {"{\"Id\": 1, \"Id\": 2, \"name\": \"\"}", "missing field `id` at line 1 column 30"},
      {"{\"id\": 1.0, \"name\": \"\"}", "invalid type: floating point `1.0`, expected u32 at line 1 column 10"},
      {"{\"id\": 1e2}", "invalid type: floating point `100.0`, expected u32 at line 1 column 10"},
      {"{\"id\": -0}", "invalid type: floating point `-0.0`, expected u32 at line 1 column 9"},
      {"{\"id\": -1}", "invalid value: integer `-1`, expected u32 at line 1 column 9"},
      {"{\"id\": 4294967296}", "invalid value: integer `4294967296`, expected u32 at line 1 column 17"},
      {"{\"id\": 18446744073709551616}",
       "invalid type: floating point `1.8446744073709552e19`, expected u32 at line 1 column 27"},
      {"{\"id\": 1e400}", "number out of range at line 1 column 12"},
      {"{\"id\": \"1\"}", "invalid type: string \"1\", expected u32 at line 1 column 10"},
      {"{\"id\": [1]}", "invalid type: sequence, expected u32 at line 1 column 7"},
      {"{\"id\": 01}", "invalid number at line 1 column 9"},
      {"{\"id\": -}", "invalid number at line 1 column 9"},
      {"{\"id\": 1.}", "invalid number at line 1 column 10"},
      {"{\"id\": tru}", "expected ident at line 1 column 11"},
      {"{\"id\": 1,}", "trailing comma at line 1 column 10"},
      {"{\"id\": 1 \"name\": \"\"}", "expected `,` or `}` at line 1 column 10"},
      {"{\"id\" 1}", "expected `:` at line 1 column 7"},
      {"{1: 2}", "key must be a string at line 1 column 2"},
      {"{\"id\": 1", "EOF while parsing an object at line 1 column 8"},
      {"{\"id\": 1,", "EOF while parsing a value at line 1 column 9"},
      {"{\"id\": 1, \"name\": \"a\u0001\"}", "control character (\\u0000-\\u001F) found while parsing a string at line 1 column 21"},
      {"{\"id\": 1, \"name\": \"a\\x\"}", "invalid escape at line 1 column 22"},
      {"{\"id\": 1, \"name\": \"\\u12G4\"}", "invalid escape at line 1 column 25"},
      {"{\"id\": 1, \"name\": \"\\udc00\"}", "lone leading surrogate in hex escape at line 1 column 25"},
      {"{\"id\": 1, \"name\": \"\\ud800x\"}", "unexpected end of hex escape at line 1 column 26"},
      {"{\"id\": 1, \"name\": \"\\ud800\\u0041\"}", "lone leading surrogate in hex escape at line 1 column 31"},
      {"{\"id\": 1, \"name\": \"ab", "EOF while parsing a string at line 1 column 21"},
      {"{\"id\": 1, \"name\": \"\", \"folder\": nul}", "expected ident at line 1 column 36"},
      {"{\"id\": 1, \"name\": \"\", \"folder\": \"x\"}", "invalid type: string \"x\", expected u64 at line 1 column 35"},
      {"{\"id\": 1, \"name\": \"\", \"pan\": null}", "invalid type: null, expected a sequence at line 1 column 33"},
      {"{\"id\": 1, \"name\": \"\", \"pan\": [1,]}", "trailing comma at line 1 column 33"},
      {"{\"id\": 1, \"name\": \"\", \"pan\": [1 2]}", "expected `,` or `]` at line 1 column 33"},
      {"{\"id\": 1, \"name\": \"\", \"pan\": [1e39]}", "number out of range at line 1 column 34"},
      {"{\"id\": 1, \"name\": \"\", \"color\": [1, 2]}", "invalid length 2, expected an array of length 3 at line 1 column 37"},
      {"{\"id\": 1, \"name\": \"\", \"color\": [1, 2, 3, 4]}", "trailing characters at line 1 column 42"},
      {"{\"id\": 1, \"name\": \"\", \"color\": [1, 2, 3,]}", "trailing comma at line 1 column 41"},
      {"{\"id\": 1, \"name\": \"\", \"color\": [256, 2, 3]}", "invalid value: integer `256`, expected u8 at line 1 column 35"},
      {"{\"id\": 1, \"name\": \"\"} x", "trailing characters at line 1 column 23"},
      {"[1]", "invalid length 1, expected struct Probe with 6 elements at line 1 column 3"},
      {"[1, \"a\"]", "invalid length 2, expected struct Probe with 6 elements at line 1 column 8"},
      {"[1, \"a\", null, true, [], [1, 2, 3], 9]", "trailing characters at line 1 column 37"},
      {"[1, \"a\", null, true, [], [1, 2, 3],]", "trailing comma at line 1 column 36"},
      {"[1, \"a\"", "EOF while parsing a list at line 1 column 7"},
      {"{\"id\": 1,\n  \"x\": [1, {\"k\": [1,]}]}", "expected value at line 2 column 21"},
      {"{\"id\": 1,\n  \"x\": {\"k\": 1,}}", "key must be a string at line 2 column 16"},
      {"{\"id\": 1\n\xC3\xA9\xC3\xA9 \"name\": 3}", "expected `,` or `}` at line 2 column 1"},
      {"{\"id\": 1, \"name\": \"\xC3\xA9\xC3\xA9\", \"flag\": 3}", "invalid type: integer `3`, expected a boolean at line 1 column 35"},
  };
  for (const auto& c : cases) {
    const auto p = read_probe(c.text);
    ASSERT_FALSE(p) << c.text;
    EXPECT_EQ(p.error().display(), c.message) << c.text;
  }
}

TEST(JsonReader, ReadsEnumerationsAsStringsOrOneKeyObjects) {
  auto read_kind = [](JsonReader& r) {
    std::size_t index = 0;
    return r.read_unit_enum(kKinds, index);
  };
  struct Case { const char* text; const char* result; };
  const Case cases[] = {
      {"\"Aux\"", "accepted"},
      {"{\"Master\": null}", "accepted"},
      {"{ \"Master\" : null }", "accepted"},
      {"\"aux\"", "unknown variant `aux`, expected one of `Audio`, `Aux`, `Master` at line 1 column 5"},
      {"{\"Aux\": 0}", "invalid type: integer `0`, expected unit at line 1 column 9"},
      {"{\"Aux\": null, \"x\": 1}", "expected value at line 1 column 12"},
      {"{\"Aux\": null", "EOF while parsing an object at line 1 column 12"},
      {"{}", "expected value at line 1 column 2"},
      {"{1: null}", "key must be a string at line 1 column 2"},
      {"{\"Aux\" null}", "expected `:` at line 1 column 8"},
      {"null", "expected value at line 1 column 1"},
      {"[\"Aux\"]", "expected value at line 1 column 1"},
      {"7", "expected value at line 1 column 1"},
  };
  for (const auto& c : cases) EXPECT_EQ(refusal(c.text, read_kind), c.result) << c.text;

  constexpr std::string_view two[] = {"A", "B"};
  constexpr std::string_view one[] = {"A"};
  EXPECT_EQ(refusal("\"C\"", [&](JsonReader& r) { std::size_t i; return r.read_unit_enum(two, i); }),
            "unknown variant `C`, expected `A` or `B` at line 1 column 3");
  EXPECT_EQ(refusal("\"C\"", [&](JsonReader& r) { std::size_t i; return r.read_unit_enum(one, i); }),
            "unknown variant `C`, expected `A` at line 1 column 3");
}

TEST(JsonReader, ReadsScalarsOfEveryWidth) {
  struct Case { const char* text; std::function<bool(JsonReader&)> read; const char* result; };
  std::uint8_t u8;
  std::uint16_t u16;
  std::int32_t i32;
  std::int64_t i64;
  std::uint64_t u64;
  float f32;
  double f64;
  char32_t ch;
  const Case cases[] = {
      {"255", [&](JsonReader& r) { return r.read_u8(u8); }, "accepted"},
      {"256", [&](JsonReader& r) { return r.read_u8(u8); }, "invalid value: integer `256`, expected u8 at line 1 column 3"},
      {"-1", [&](JsonReader& r) { return r.read_u16(u16); }, "invalid value: integer `-1`, expected u16 at line 1 column 2"},
      {"2147483648", [&](JsonReader& r) { return r.read_i32(i32); }, "invalid value: integer `2147483648`, expected i32 at line 1 column 10"},
      {"-2147483648", [&](JsonReader& r) { return r.read_i32(i32); }, "accepted"},
      {"-9223372036854775808", [&](JsonReader& r) { return r.read_i64(i64); }, "accepted"},
      {"-9223372036854775809", [&](JsonReader& r) { return r.read_i64(i64); },
       "invalid type: floating point `-9.223372036854776e18`, expected i64 at line 1 column 20"},
      {"18446744073709551615", [&](JsonReader& r) { return r.read_u64(u64); }, "accepted"},
      {"1e39", [&](JsonReader& r) { return r.read_f32(f32); }, "number out of range at line 1 column 4"},
      {"1e39", [&](JsonReader& r) { return r.read_f64(f64); }, "accepted"},
      {"true", [&](JsonReader& r) { return r.read_f64(f64); }, "invalid type: boolean `true`, expected f64 at line 1 column 4"},
      {"\"\xC3\xA9\"", [&](JsonReader& r) { return r.read_char(ch); }, "accepted"},
      {"\"ab\"", [&](JsonReader& r) { return r.read_char(ch); }, "invalid value: string \"ab\", expected a character at line 1 column 4"},
      {"\"a\\tb\\u0001\"", [&](JsonReader& r) { return r.read_char(ch); },
       "invalid value: string \"a\\tb\\u{1}\", expected a character at line 1 column 12"},
  };
  for (const auto& c : cases) EXPECT_EQ(refusal(c.text, c.read), c.result) << c.text;

  JsonReader r("[3, 1e-50, 16777217, 0.1, 18446744073709551616]");
  std::vector<float> values;
  ASSERT_TRUE(r.read_list(values, [](JsonReader& rr, float& f) { return rr.read_f32(f); }));
  EXPECT_EQ(values[0], 3.0f);
  EXPECT_EQ(values[1], 0.0f);
  EXPECT_EQ(values[2], 16777216.0f);
  EXPECT_EQ(values[3], 0.1f);
  EXPECT_EQ(values[4], 18446744073709551616.0f);
}

TEST(JsonReader, ReadsNumericKeyMaps) {
  auto read_map = [](JsonReader& r) {
    if (!r.begin_map()) return false;
    for (;;) {
      bool more = false;
      std::uint64_t key = 0;
      if (!r.next_numeric_key(more, key)) return false;
      if (!more) return true;
      if (!r.skip_value()) return false;
    }
  };
  struct Case { const char* text; const char* result; };
  const Case cases[] = {
      {"{\"7\": 1, \"18446744073709551615\": {}}", "accepted"},
      {"{\"07\": 1}", "invalid number at line 1 column 4"},
      {"{\" 7\": 1}", "invalid value: expected key to be a number in quotes at line 1 column 2"},
      {"{\"7a\": 1}", "expected `\"` at line 1 column 4"},
      {"{\"-3\": 1}", "invalid value: integer `-3`, expected u64 at line 1 column 4"},
      {"[]", "invalid type: sequence, expected a map at line 1 column 0"},
  };
  for (const auto& c : cases) EXPECT_EQ(refusal(c.text, read_map), c.result) << c.text;
}

TEST(JsonReader, NestingLimitAppliesToReadContainersOnly) {
  auto nested = [](int levels) { return std::string(levels, '[') + std::string(levels, ']'); };
  // A list of lists read as far down as the text goes.
  std::function<bool(JsonReader&)> read_nested = [](JsonReader& r) {
    struct Walk {
      static bool read(JsonReader& rr, int& levels) {
        if (rr.peek_token() != '[') return rr.skip_value();
        ++levels;
        std::vector<int> ignored;
        return rr.read_list(ignored, [&](JsonReader& r3, int&) { return read(r3, levels); });
      }
    };
    int levels = 0;
    return Walk::read(r, levels);
  };
  EXPECT_EQ(refusal(nested(127), read_nested), "accepted");
  EXPECT_EQ(refusal(nested(128), read_nested), "recursion limit exceeded at line 1 column 128");

  // Skipped values are walked with a heap stack: a million levels pass under an unknown key.
  const std::string deep = "{\"id\": 1, \"name\": \"\", \"skip\": " + nested(1'000'000) + "}";
  EXPECT_TRUE(read_probe(deep));
  EXPECT_TRUE(check_json_text(nested(1'000'000)));
  const auto cut = check_json_text(std::string(500'000, '['));
  ASSERT_FALSE(cut);
  EXPECT_EQ(cut.error().display(), "EOF while parsing a list at line 1 column 500000");
}

TEST(JsonReader, ChecksWholeTexts) {
  struct Case { const char* text; const char* result; };
  const Case cases[] = {
      {"[1, 2]", ""},
      {" {\"a\": [true, false, null, -1.5e+3, \"\\ud800\"]} \n", ""},
      {"42 43", "trailing characters at line 1 column 4"},
      {"{\"a\": 1} x", "trailing characters at line 1 column 10"},
      {"-", "invalid number at line 1 column 1"},
      {"[1e]", "invalid number at line 1 column 4"},
      {"{\"a\" 1}", "expected `:` at line 1 column 6"},
      {"{\"a\": 1", "EOF while parsing an object at line 1 column 7"},
      {"[1", "EOF while parsing a list at line 1 column 2"},
      {"[1 2]", "expected `,` or `]` at line 1 column 4"},
      {"{\"a\": 1 \"b\": 2}", "expected `,` or `}` at line 1 column 9"},
      {"\"\\q\"", "invalid escape at line 1 column 3"},
      {"1e400", ""},
  };
  for (const auto& c : cases) {
    const auto r = check_json_text(c.text);
    EXPECT_EQ(r ? std::string() : r.error().display(), c.result) << c.text;
  }
}

TEST(JsonReader, ReadsTheHeadOfADocument) {
  struct Case { const char* text; const char* result; std::optional<std::uint64_t> version; };
  const Case cases[] = {
      {R"({"name": "x", "format_version": 1, "tracks": [{"deep": [1, 2]}]})", "ok", 1},
      {R"({"format_version": 5000000000})", "ok", 5000000000u},
      {R"({"format_version": null})", "ok", std::nullopt},
      {R"({"format_version": -1})", "ok", std::nullopt},
      {R"({"format_version": 1.0})", "ok", std::nullopt},
      {R"({})", "ok", std::nullopt},
      {R"([2])", "ok", 2},
      {R"({"format_version": "1"})", "invalid type: string \"1\", expected a JSON number at line 1 column 22", std::nullopt},
      {R"({"format_version": 1, "format_version": 1})", "duplicate field `format_version` at line 1 column 38", std::nullopt},
      {"{\"format_version\": 1}\n{}", "trailing characters at line 2 column 1", std::nullopt},
      {"[]", "invalid length 0, expected struct Head with 1 element at line 1 column 2", std::nullopt},
  };
  for (const auto& c : cases) {
    const auto head = tessaphon::tssn::read_head_from_text(c.text);
    EXPECT_EQ(head ? std::string("ok") : head.error().display(), c.result) << c.text;
    if (head) {
      EXPECT_EQ(head->format_version, c.version) << c.text;
    }
  }
}

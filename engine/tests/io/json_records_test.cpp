#include "tessaphon/engine/io/json_records.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "tessaphon/engine/io/recording_note.hpp"
#include "tessaphon/host/io_error.hpp"

namespace tessaphon::engine {
namespace {

template <class T>
std::string error_of(const std::expected<T, tssn::ReadError>& result) {
  return result ? "(read)" : result.error().display();
}

std::string group_with_clip(std::string_view clip) {
  return R"({"format": "tessaphon.clipgroup", "version": 1, "sample_rate": 48000, "length": 10,
             "audio": {}, "lanes": [[)" + std::string(clip) + "]]}";
}

constexpr const char* kClip = R"("id": 1, "name": "A", "start": 0, "length": 10)";
constexpr const char* kAudio = R"("content": {"Audio": {"source": 3, "offset": 0}})";

std::string clip(std::string_view extra) { return std::string("{") + kClip + ", " + kAudio + std::string(extra) + "}"; }

TEST(JsonRecords, GroupFileRefusals) {
  struct Case {
    std::string text;
    std::string error;  // the message, without its position
  };
  const Case cases[] = {
      {"", "EOF while parsing a value"},
      {"  \n ", "EOF while parsing a value"},
      {group_with_clip(std::string("{") + kClip + "}"), "missing field `content`"},
      {group_with_clip(R"({"id": 1, "start": 0, "length": 10})"), "missing field `name`"},
      {group_with_clip(clip(R"(, "start": 0)")), "duplicate field `start`"},
      {group_with_clip(clip(R"(, "comment": "unterminated)")), "EOF while parsing a string"},
      {group_with_clip(R"({"id": 1, "name": "A", "start": 0, "length": 10, "content": "Audio"})"),
       "invalid type: unit variant, expected struct variant"},
      {group_with_clip(R"({"id": 1, "name": "A", "start": 0, "length": 10, "content": {"Audio": {"source": 3}}})"),
       "missing field `offset`"},
      {group_with_clip(R"({"id": 1, "name": "A", "start": 0, "length": 10, "content": {"Sample": {}}})"),
       "unknown variant `Sample`, expected one of `Audio`, `Midi`, `Video`"},
      {group_with_clip(clip(R"(, "fade_in": {"len": 1, "shape": "Equal Power"})")),
       "unknown variant `Equal Power`, expected one of `Linear`, `EqualPower`, `SCurve`, `Exponential`, "
       "`Logarithmic`"},
      {group_with_clip(R"({"id": 1, "name": "A", "start": 1.5, "length": 10, "content": 0})"),
       "invalid type: floating point `1.5`, expected i64"},
      {group_with_clip(clip(R"(, "color": [255, 0])")), "invalid length 2, expected an array of length 3"},
      {group_with_clip(clip(R"(, "rating": 256)")), "invalid value: integer `256`, expected u8"},
      {group_with_clip(clip("")) + "}", "trailing characters"},
      {R"({"format": "x", "version": 1, "sample_rate": 1, "length": 0, "lanes": [], "audio": {"abc": "a"}})",
       "invalid value: expected key to be a number in quotes"},
      {R"(["x", 1, 1, 0, []])", "invalid length 5, expected struct GroupFile with 6 elements"},
      {R"([1])", "invalid type: integer `1`, expected a string"},
      {"7", "invalid type: integer `7`, expected struct GroupFile"},
  };
  for (const auto& c : cases) {
    const auto error = error_of(parse_group_file(c.text));
    EXPECT_TRUE(error.starts_with(c.error)) << c.text << "\n -> " << error;
    EXPECT_NE(error.find(" at line "), std::string::npos) << error;
  }
  EXPECT_EQ(error_of(parse_group_file("")), "EOF while parsing a value at line 1 column 0");
  EXPECT_EQ(error_of(parse_group_file(" \n  ")), "EOF while parsing a value at line 2 column 2");
}

TEST(JsonRecords, GroupFileReadsClipsWithTheirDefaults) {
  const auto text = R"({"audio": {"7": "a.wav", "7": "b.wav", "2": "c.wav"}, "comment": [[{}]],
    "format": "tessaphon.clipgroup", "version": 1, "sample_rate": 44100, "length": -5,
    "lanes": [[)" + clip("") + R"(], [{"id": 2, "name": "M", "start": 100, "length": 50,
    "content": {"Midi": {"sequence": {"notes": [[60, 100, 64, 0, 0, 480]], "ctrls": [
      {"tick": 0, "channel": 0, "kind": {"Cc": 64}, "value": 1},
      {"tick": 0, "channel": 0, "kind": "Program", "value": 2},
      {"tick": 0, "channel": 0, "kind": {"Program": null}, "value": 3}]}}}}]]} )";
  const auto read = parse_group_file(text);
  ASSERT_TRUE(read) << read.error().display();
  EXPECT_EQ(read->sample_rate, 44100u);
  EXPECT_EQ(read->length, -5);
  EXPECT_EQ(read->audio, (std::map<std::uint64_t, std::string>{{2, "c.wav"}, {7, "b.wav"}}));
  ASSERT_EQ(read->lanes.size(), 2u);
  tssn::Clip expected;
  expected.id = 1;
  expected.name = "A";
  expected.length = 10;
  expected.content.source = 3;
  EXPECT_EQ(read->lanes[0], std::vector<tssn::Clip>{expected});  // every absent key at its default
  const auto& sequence = read->lanes[1][0].content.sequence;
  EXPECT_EQ(sequence.notes.at(0), (midi::Note{60, 100, 64, 0, 0, 480}));
  EXPECT_TRUE(sequence.sysex.empty());
  EXPECT_EQ(sequence.ctrls.at(0).kind, (midi::CtrlKind{midi::CtrlKind::Kind::Cc, 64}));
  EXPECT_EQ(sequence.ctrls.at(1).kind, sequence.ctrls.at(2).kind);
}

TEST(JsonRecords, RecordingNote) {
  const Recording note{1000, 480, tssn::Range{100, 50}, 48000, {{3, "/s/Audio Files/Vox_01.wav", 2}}};
  const auto text = recording_json_text(note);
  ASSERT_TRUE(text);
  EXPECT_EQ(text->find("\"start\""), text->find('"'));  // keys in field order
  EXPECT_EQ(*text,
            R"({"start":1000,"pass":480,"punch":{"start":100,"end":50},"rate":48000,)"
            R"("takes":[{"track":3,"path":"/s/Audio Files/Vox_01.wav","channels":2}]})");
  Recording bad_path = note;
  bad_path.takes.push_back({4, "/s/Audio Files/Vox\xFF.wav", 1});
  EXPECT_EQ(recording_json_text(bad_path), std::unexpected(std::string("path contains invalid UTF-8 characters")));
  EXPECT_EQ(parse_recording_json(*text), note);  // an end before the start comes back unchanged

  const auto minimal = parse_recording_json(R"({"takes": [], "rate": 1, "start": 0, "extra": {"a": [1]}})");
  ASSERT_TRUE(minimal);
  EXPECT_EQ(minimal->pass, std::nullopt);
  EXPECT_EQ(minimal->punch, std::nullopt);

  EXPECT_TRUE(error_of(parse_recording_json(R"({"start": 0, "takes": []})")).starts_with("missing field `rate`"));
  EXPECT_TRUE(error_of(parse_recording_json(R"([0, null, null, 1])"))
                  .starts_with("invalid length 4, expected struct Recording with 5 elements"));
  EXPECT_TRUE(error_of(parse_recording_json(R"({"start": 0, "rate": 1, "takes": [[1, "p"]]})"))
                  .starts_with("invalid length 2, expected struct Take with 3 elements"));
}

TEST(JsonRecords, GenericValues) {
  const auto value = parse_json_value(R"({"b": [1, -2, 1.5, 1e2, 18446744073709551616, -0, true, null],
                                          "a": {"k": "x", "k": "y"}, "s": "\u00e9"})");
  ASSERT_TRUE(value) << value.error().display();
  EXPECT_EQ(value->begin().key(), "a");
  const auto& b = (*value)["b"];
  EXPECT_TRUE(b[0].is_number_unsigned());
  EXPECT_TRUE(b[1].is_number_integer() && !b[1].is_number_unsigned());
  EXPECT_EQ(b[1].get<std::int64_t>(), -2);
  EXPECT_TRUE(b[2].is_number_float());
  EXPECT_TRUE(b[3].is_number_float());
  EXPECT_TRUE(b[4].is_number_float());
  EXPECT_TRUE(b[5].is_number_float());
  EXPECT_EQ((*value)["a"]["k"], "y");
  EXPECT_EQ((*value)["s"], "é");

  const auto open = [](int n) { return std::string(n, '['); };
  const auto close = [](int n) { return std::string(n, ']'); };
  EXPECT_TRUE(parse_json_value(open(127) + close(127)));
  EXPECT_TRUE(error_of(parse_json_value(open(128) + close(128))).starts_with("recursion limit exceeded"));
  // Levels closed again do not count: many siblings are fine.
  std::string siblings = "[";
  for (int i = 0; i < 300; ++i) siblings += i ? ",[{}]" : "[{}]";
  EXPECT_TRUE(parse_json_value(siblings + "]"));
  EXPECT_TRUE(error_of(parse_json_value("[1,]")).starts_with("trailing comma"));
  EXPECT_TRUE(error_of(parse_json_value("{} {}")).starts_with("trailing characters"));
  EXPECT_TRUE(error_of(parse_json_value("[1 2]")).starts_with("expected `,` or `]`"));
  EXPECT_TRUE(error_of(parse_json_value("{1: 2}")).starts_with("key must be a string"));
}

class NamedFile : public ::testing::Test {
 protected:
  void SetUp() override { path_ = std::filesystem::temp_directory_path() / ("named-" + std::to_string(::getpid())); }
  void TearDown() override { std::filesystem::remove(path_); }
  std::expected<Named, tssn::ReadError> read(const std::string& text) {
    std::ofstream(path_, std::ios::binary) << text;
    return read_named_json(base::FileHandle(::open(path_.c_str(), O_RDONLY | O_CLOEXEC)));
  }
  std::filesystem::path path_;
};

TEST_F(NamedFile, ReadsOnlyTheName) {
  // A newer version or a broken track does not matter; the name alone is read.
  EXPECT_EQ(read(R"({"format_version": 99, "tracks": [{"id": "bad"}], "name": "Song"})"), Named{"Song"});
  // Deep nesting in a value that is skipped costs no stack.
  EXPECT_EQ(read(R"({"x": )" + std::string(200000, '[') + std::string(200000, ']') + R"(, "name": "Deep"})"),
            Named{"Deep"});
  EXPECT_TRUE(error_of(read(R"({"format_version": 1})")).starts_with("missing field `name`"));
  EXPECT_TRUE(error_of(read(R"({"name": "a"} x)")).starts_with("trailing characters"));
  EXPECT_TRUE(error_of(read(R"(["only"])")) == "(read)");
  EXPECT_EQ(error_of(read_named_json(base::FileHandle(-1))), host::os_error_text(EBADF));
}

}  // namespace
}  // namespace tessaphon::engine

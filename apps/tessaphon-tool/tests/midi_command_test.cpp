// Runs build/tessaphon-tool's `midi` area on files written here and checks what it prints and
// writes, and that a failure leaves no output file.
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

struct MidiRun {
  int status = -1;
  std::string out;
  std::string err;
};

std::string slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void put(const fs::path& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

// A folder of its own for each test, removed afterwards.
struct Scratch {
  fs::path dir;
  Scratch() {
    std::string pattern = (fs::temp_directory_path() / "tessaphon-midi-tool-XXXXXX").string();
    if (mkdtemp(pattern.data()) != nullptr) dir = pattern;
  }
  ~Scratch() {
    std::error_code ignored;
    if (!dir.empty()) fs::remove_all(dir, ignored);
  }
  fs::path operator/(const char* name) const { return dir / name; }
};

MidiRun midi_tool(const Scratch& scratch, std::vector<std::string> args) {
  MidiRun run;
  const char* tool = std::getenv("TESSAPHON_TOOL");
  if (tool == nullptr) {
    ADD_FAILURE() << "TESSAPHON_TOOL is not set";
    return run;
  }
  const fs::path out = scratch / "stdout", err = scratch / "stderr";
  std::string command = "'" + std::string(tool) + "' midi";
  for (const auto& a : args) command += " '" + a + "'";
  command += " >'" + out.string() + "' 2>'" + err.string() + "'";
  const int status = std::system(command.c_str());
  if (status != -1 && WIFEXITED(status)) run.status = WEXITSTATUS(status);
  run.out = slurp(out);
  run.err = slurp(err);
  return run;
}

std::string smf_bytes(const Bytes& track_data, std::uint16_t division = 960) {
  std::string out = "MThd";
  const Bytes header = {0, 0, 0, 6, 0, 1, 0, 1, static_cast<std::uint8_t>(division >> 8), static_cast<std::uint8_t>(division)};
  out.append(header.begin(), header.end());
  out += "MTrk";
  const auto n = static_cast<std::uint32_t>(track_data.size());
  const Bytes length = {static_cast<std::uint8_t>(n >> 24), static_cast<std::uint8_t>(n >> 16), static_cast<std::uint8_t>(n >> 8),
                        static_cast<std::uint8_t>(n)};
  out.append(length.begin(), length.end());
  out.append(track_data.begin(), track_data.end());
  return out;
}

const Bytes kTrack = {0x00, 0xFF, 0x03, 0x04, 'L', 'e', 'a', 'd', 0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20,
                      0x00, 0x90, 60, 100, 0x60, 0x80, 60, 30, 0x00, 0xB0, 7, 99, 0x00, 0xFF, 0x2F, 0x00};

TEST(ToolMidi, ReadPrintsTheDocumentAsJson) {
  Scratch s;
  put(s / "a.mid", smf_bytes(kTrack, 96));
  const MidiRun run = midi_tool(s, {"read", (s / "a.mid").string()});
  ASSERT_EQ(run.status, 0) << run.err;
  const auto j = nlohmann::json::parse(run.out);
  const auto expected = nlohmann::json::parse(R"({
    "file": {"tracks": [{"name": "Lead", "sequence": {"notes": [
               {"pitch": 60, "velocity": 100, "release_velocity": 30, "channel": 0, "start": 0, "length": 960}],
               "ctrls": [{"tick": 960, "channel": 0, "kind": {"Cc": 7}, "value": 99}]}}],
             "tempos": [{"tick": 0, "bpm": 120.0}], "meters": [], "markers": [], "keys": [], "format": 1},
    "instruments": [""], "end_tick": 960, "truncated": false, "warnings": []})");
  EXPECT_EQ(j, expected);
}

TEST(ToolMidi, ReadFailsStrictlyAndWarnsLeniently) {
  Scratch s;
  Bytes unended(kTrack.begin(), kTrack.end() - 4);
  put(s / "a.mid", smf_bytes(unended) + "xyz");
  const MidiRun strict = midi_tool(s, {"read", (s / "a.mid").string()});
  EXPECT_EQ(strict.status, 1);
  EXPECT_EQ(strict.out, "");
  EXPECT_EQ(strict.err, "unexpected end of data at byte 49\n");
  const MidiRun lenient = midi_tool(s, {"read", "--lenient", (s / "a.mid").string()});
  ASSERT_EQ(lenient.status, 0) << lenient.err;
  EXPECT_EQ(nlohmann::json::parse(lenient.out).at("warnings"),
            nlohmann::json({"track 1 has no End of Track: what came before is kept", "3 bytes after the last chunk were ignored"}));
}

TEST(ToolMidi, WriteTurnsTheFileObjectIntoAMidiFile) {
  Scratch s;
  put(s / "a.mid", smf_bytes(kTrack));
  const MidiRun read = midi_tool(s, {"read", (s / "a.mid").string()});
  ASSERT_EQ(read.status, 0) << read.err;
  const auto file = nlohmann::json::parse(read.out).at("file");
  put(s / "doc.json", file.dump());
  const MidiRun write = midi_tool(s, {"write", (s / "doc.json").string(), (s / "b.mid").string()});
  ASSERT_EQ(write.status, 0) << write.err;
  EXPECT_EQ(write.out, "");
  // The conductor chunk the writer adds is dropped again on the way back.
  const MidiRun again = midi_tool(s, {"read", (s / "b.mid").string()});
  ASSERT_EQ(again.status, 0) << again.err;
  EXPECT_EQ(nlohmann::json::parse(again.out).at("file"), file);
}

TEST(ToolMidi, FailuresLeaveNoOutputFile) {
  Scratch s;
  const std::string empty_lists = R"("meters": [], "markers": [], "keys": [], "format": 1)";
  struct Case {
    const char* what;
    std::string document;
    std::string message;
  };
  const Case cases[] = {
      {"writer refusal", R"({"tracks": [], "tempos": [{"tick": 0, "bpm": 0}], )" + empty_lists + "}",
       "cannot write MIDI file: invalid tempo 0 bpm"},
      {"NaN tempo", R"({"tracks": [], "tempos": [{"tick": 0, "bpm": null}], )" + empty_lists + "}",
       "cannot write MIDI file: invalid tempo NaN bpm"},
      {"not JSON", "{", "\"IN\" is not JSON."},
      {"missing list", R"({"tracks": []})", "The document has no list \"tempos\"."},
      {"numerator out of range",
       R"({"tracks": [], "tempos": [], "meters": [{"tick": 0, "numerator": 300, "denominator": 4}], "markers": [], "keys": [], "format": 1})",
       "A meter: \"numerator\" is out of range or of the wrong kind."},
  };
  for (const Case& c : cases) {
    put(s / "IN", c.document);
    const fs::path out = s / "out.mid";
    const MidiRun run = midi_tool(s, {"write", (s / "IN").string(), out.string()});
    EXPECT_EQ(run.status, 1) << c.what;
    std::string message = c.message;
    if (const auto at = message.find("\"IN\""); at != std::string::npos) message.replace(at, 4, "\"" + (s / "IN").string() + "\"");
    EXPECT_EQ(run.err, message + "\n") << c.what;
    EXPECT_FALSE(fs::exists(out)) << c.what;
  }
}

const std::string kScore = R"({
  "meta": {"software": "Tessaphon", "title": "Etude", "composer": "", "bars_per_system": 4, "show_part_names": false},
  "parts": [{"name": "Lead", "bass_clef": false, "measures": [
    {"beats": 3, "beat_type": 4, "events": [
      {"pitches": [61], "tie_start": [], "tie_stop": [], "sixteenths": 4},
      {"pitches": [], "tie_start": [], "tie_stop": [], "sixteenths": 8}]}]}]})";

TEST(ToolMidi, ScoreExportsSvgAndMusicXml) {
  Scratch s;
  put(s / "score.json", kScore);
  const MidiRun svg = midi_tool(s, {"score", "svg", (s / "score.json").string(), (s / "score.svg").string()});
  ASSERT_EQ(svg.status, 0) << svg.err;
  const std::string page = slurp(s / "score.svg");
  EXPECT_TRUE(page.starts_with("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"794\" height=\"268\""));
  EXPECT_NE(page.find(">Etude</text>"), std::string::npos);
  EXPECT_NE(page.find("\u266F"), std::string::npos);

  const MidiRun xml = midi_tool(s, {"score", "musicxml", (s / "score.json").string(), (s / "score.musicxml").string()});
  ASSERT_EQ(xml.status, 0) << xml.err;
  const std::string document = slurp(s / "score.musicxml");
  EXPECT_NE(document.find("<time><beats>3</beats><beat-type>4</beat-type></time>"), std::string::npos);
  EXPECT_NE(document.find("<step>C</step><alter>1</alter><octave>4</octave>"), std::string::npos);
}

TEST(ToolMidi, ScoreFailuresLeaveNoOutputFile) {
  Scratch s;
  auto too_long = nlohmann::json::parse(kScore);
  too_long["parts"][0]["measures"][0]["events"][0]["sixteenths"] = 5;
  auto small = nlohmann::json::parse(kScore);
  small["max_bytes"] = 100;
  auto not_byte = nlohmann::json::parse(kScore);
  not_byte["parts"][0]["measures"][0]["events"][0]["pitches"] = {300};
  struct Case {
    const char* what;
    std::string document;
    std::string message;
  };
  const Case cases[] = {
      {"outside the limits", too_long.dump(), "score exceeds supported notation limits"},
      {"over the size limit", small.dump(), "score too large: over 100 bytes"},
      {"pitch beyond a byte", not_byte.dump(), "An event: \"pitches\" holds something other than a byte."},
      {"no meta", R"({"parts": []})", "The document has no \"meta\"."},
  };
  for (const Case& c : cases) {
    put(s / "score.json", c.document);
    for (const char* format : {"svg", "musicxml"}) {
      const MidiRun run = midi_tool(s, {"score", format, (s / "score.json").string(), (s / "out").string()});
      EXPECT_EQ(run.status, 1) << c.what;
      EXPECT_EQ(run.err, c.message + "\n") << c.what;
      EXPECT_FALSE(fs::exists(s / "out")) << c.what;
    }
  }
}

}  // namespace

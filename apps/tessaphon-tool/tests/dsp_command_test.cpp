// Runs the real build/tessaphon-tool (named by TESSAPHON_TOOL, which the test registration sets)
// and checks what it prints, writes and answers.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "tessaphon/audio/audio_read.hpp"
#include "tessaphon/audio/wav_header.hpp"
#include "tessaphon/dsp/plugins/plugin_descriptor.hpp"

namespace {

namespace fs = std::filesystem;

struct ToolRun {
  int status = -1;  // exit status, -1 when the tool did not exit normally
  std::string out;
  std::string err;
};

std::string read_text(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

class TempDir {
 public:
  TempDir() {
    std::string pattern = (fs::temp_directory_path() / "tessaphon-tool-test-XXXXXX").string();
    if (mkdtemp(pattern.data()) != nullptr) path_ = pattern;
  }
  ~TempDir() {
    std::error_code ec;
    if (!path_.empty()) fs::remove_all(path_, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

// Runs the tool with `args`, its output streams caught in files, and waits for it.
ToolRun run_tool(const std::vector<std::string>& args) {
  const char* tool = std::getenv("TESSAPHON_TOOL");
  if (tool == nullptr) {
    ADD_FAILURE() << "TESSAPHON_TOOL is not set";
    return {};
  }
  TempDir io;
  const fs::path out = io.path() / "out";
  const fs::path err = io.path() / "err";
  const pid_t pid = fork();
  if (pid == 0) {
    const int out_fd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int err_fd = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (out_fd < 0 || err_fd < 0 || dup2(out_fd, 1) < 0 || dup2(err_fd, 2) < 0) _exit(127);
    std::vector<char*> argv{const_cast<char*>(tool)};
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(tool, argv.data());
    _exit(127);
  }
  ToolRun run;
  int status = 0;
  if (pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status))
    run.status = WEXITSTATUS(status);
  run.out = read_text(out);
  run.err = read_text(err);
  return run;
}

TEST(ToolDsp, PluginsPrintsOneRowPerBuiltIn) {
  const ToolRun run = run_tool({"dsp", "plugins"});
  ASSERT_EQ(run.status, 0) << run.err;
  std::vector<nlohmann::json> rows;
  std::istringstream lines(run.out);
  for (std::string line; std::getline(lines, line);) rows.push_back(nlohmann::json::parse(line));
  const auto builtins = tessaphon::dsp::builtin_descriptors();
  ASSERT_EQ(rows.size(), 31u);
  ASSERT_EQ(rows.size(), builtins.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(rows[i].at("id"), builtins[i].id);
    EXPECT_EQ(rows[i].at("params").size(), builtins[i].params.size()) << builtins[i].id;
  }
  EXPECT_EQ(rows[0].at("category"), "Eq");
  EXPECT_EQ(rows[0].at("instrument"), false);
}

TEST(ToolDsp, InfoReportsLatencyAndTail) {
  struct Case {
    std::vector<std::string> args;
    std::string printed;
  };
  const Case cases[] = {
      {{"maximizer", "--rate", "44100"}, R"({"latency":65,"tail":0})"},
      {{"room_reverb"},
       R"({"latency":0,"tail":80160})"},  // (pre-delay + 1.3 × decay + 0.1 s) × 48 kHz
      {{"compressor", "lookahead=5"}, R"({"latency":240,"tail":0})"},
      {{"gain", "--channels", "1e300"},
       R"({"latency":0,"tail":0})"},  // far past what prepare keeps
  };
  for (const auto& c : cases) {
    std::vector<std::string> args{"dsp", "info"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const ToolRun run = run_tool(args);
    EXPECT_EQ(run.status, 0) << c.args[0] << ": " << run.err;
    EXPECT_EQ(run.out, c.printed + "\n") << c.args[0];
    EXPECT_EQ(run.err, "") << c.args[0];
  }
}

void write_file(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

TEST(ToolDsp, ProcessRunsAWavFileThroughABuiltIn) {
  TempDir dir;
  constexpr std::size_t kFrames = 3000;  // several blocks and a short last one
  std::vector<std::vector<float>> input(2, std::vector<float>(kFrames));
  for (std::size_t i = 0; i < kFrames; ++i) {
    input[0][i] = 0.8f * std::sin(0.01f * static_cast<float>(i));
    input[1][i] = i % 2 == 0 ? 0.5f : -0.25f;
  }
  tessaphon::audio::WavHeaderArgs header;
  header.channels = 2;
  header.sample_rate = 44100;
  header.bits_per_sample = 32;
  header.is_float = true;
  auto bytes = tessaphon::audio::build_wav_header(header, kFrames);
  ASSERT_TRUE(bytes.has_value());
  for (std::size_t i = 0; i < kFrames; ++i)
    for (const auto& channel : input) {
      std::uint32_t bits;
      std::memcpy(&bits, &channel[i], 4);
      for (int b = 0; b < 4; ++b) bytes->push_back(static_cast<std::uint8_t>(bits >> (8 * b)));
    }
  write_file(dir.path() / "in.wav", *bytes);

  const ToolRun run =
      run_tool({"dsp", "process", "gain", "gain=-6", (dir.path() / "in.wav").string(),
                (dir.path() / "out.wav").string()});
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string written = read_text(dir.path() / "out.wav");
  const std::vector<std::uint8_t> out_bytes(written.begin(), written.end());
  const auto decoded = tessaphon::audio::decode_audio_file(out_bytes, std::string_view("wav"));
  ASSERT_TRUE(decoded.has_value());
  EXPECT_EQ(decoded->buffer.sample_rate, 44100u);
  ASSERT_EQ(decoded->buffer.planes.size(), 2u);
  const float gain = std::pow(10.0f, -6.0f / 20.0f);  // 0.501
  for (std::size_t c = 0; c < 2; ++c) {
    ASSERT_EQ(decoded->buffer.planes[c].size(), kFrames);
    for (std::size_t i = 0; i < kFrames; ++i) {
      ASSERT_NEAR(decoded->buffer.planes[c][i], input[c][i] * gain, 1e-6f)
          << "channel " << c << " frame " << i;
      ASSERT_NEAR(decoded->buffer.planes[c][i], input[c][i] / 2.0f,
                  0.003f * std::fabs(input[c][i]) + 1e-7f);
    }
  }
}

TEST(ToolDsp, RefusesUnknownNamesWithOneSentence) {
  struct Case {
    std::vector<std::string> args;
    std::string sentence;
  };
  const Case cases[] = {
      {{"dsp", "info", "no_such_plugin"}, "Unknown built-in plug-in \"no_such_plugin\"."},
      {{"dsp", "info", "gain", "bogus=1"}, "Unknown parameter \"bogus\" of \"gain\"."},
      {{"dsp", "process", "no_such_plugin", "in.wav", "out.wav"},
       "Unknown built-in plug-in \"no_such_plugin\"."},
      {{"dsp", "process", "gain", "bogus=1", "in.wav", "out.wav"},
       "Unknown parameter \"bogus\" of \"gain\"."},
  };
  for (const auto& c : cases) {
    const ToolRun run = run_tool(c.args);
    EXPECT_EQ(run.status, 1) << c.sentence;
    EXPECT_EQ(run.err, c.sentence + "\n");
    EXPECT_EQ(run.out, "") << c.sentence;
  }
}

// A 32-bit float WAV of the channels at `rate`.
void write_float_wav(const fs::path& path, const std::vector<std::vector<float>>& channels,
                     std::uint32_t rate) {
  tessaphon::audio::WavHeaderArgs header;
  header.channels = channels.size();
  header.sample_rate = rate;
  header.bits_per_sample = 32;
  header.is_float = true;
  const std::size_t frames = channels.empty() ? 0 : channels[0].size();
  auto bytes = tessaphon::audio::build_wav_header(header, frames);
  ASSERT_TRUE(bytes.has_value());
  for (std::size_t i = 0; i < frames; ++i)
    for (const auto& channel : channels) {
      std::uint32_t bits;
      std::memcpy(&bits, &channel[i], 4);
      for (int b = 0; b < 4; ++b) bytes->push_back(static_cast<std::uint8_t>(bits >> (8 * b)));
    }
  write_file(path, *bytes);
}

struct WavRead {
  std::vector<std::vector<float>> channels;
  std::uint32_t sample_rate = 0;
};

WavRead read_wav(const fs::path& path) {
  const std::string written = read_text(path);
  const std::vector<std::uint8_t> bytes(written.begin(), written.end());
  auto decoded = tessaphon::audio::decode_audio_file(bytes, std::string_view("wav"));
  EXPECT_TRUE(decoded.has_value()) << path;
  if (!decoded) return {};
  return {std::move(decoded->buffer.planes), decoded->buffer.sample_rate};
}

std::vector<float> sine(std::size_t frames, double amp, double freq = 1000.0,
                        double rate = 48000.0) {
  std::vector<float> x(frames);
  for (std::size_t i = 0; i < frames; ++i)
    x[i] = static_cast<float>(amp * std::sin(2.0 * M_PI * freq * i / rate));
  return x;
}

nlohmann::json run_json(const std::vector<std::string>& args) {
  const ToolRun run = run_tool(args);
  EXPECT_EQ(run.status, 0) << args[1] << ": " << run.err;
  EXPECT_EQ(run.err, "") << args[1];
  return run.status == 0 ? nlohmann::json::parse(run.out) : nlohmann::json{};
}

TEST(ToolDsp, RenderPlaysNotesAtTheirFrames) {
  TempDir dir;
  const auto out = (dir.path() / "drums.wav").string();
  const auto json = run_json({"dsp", "render", "drum_synth", "--seconds", "0.5", "--channels", "3",
                              "--rate", "44100", "--note", "1000:36:127", "level=0", out});
  EXPECT_EQ(json.at("frames"), 22050);
  EXPECT_EQ(json.at("channels"), 3);
  const auto audio = read_wav(out);
  EXPECT_EQ(audio.sample_rate, 44100u);
  ASSERT_EQ(audio.channels.size(), 3u);
  ASSERT_EQ(audio.channels[0].size(), 22050u);
  for (std::size_t i = 0; i < 1000; ++i) ASSERT_EQ(audio.channels[0][i], 0.0f) << i;
  EXPECT_NE(audio.channels[0][1000], 0.0f) << "the hit starts on its frame";
  EXPECT_EQ(audio.channels[2], audio.channels[0]);

  // The sampler takes a sample file at its own rate: a constant sample comes out at its level.
  write_float_wav(dir.path() / "dc.wav", {std::vector<float>(8000, 0.5f)}, 24000);
  const auto sampled = run_json(
      {"dsp", "render", "sampler", "--sample", (dir.path() / "dc.wav").string(), "--seconds", "0.1",
       "--note", "0:60:127", "attack=0.1", "velocity=0", (dir.path() / "s.wav").string()});
  EXPECT_EQ(sampled.at("sample_loaded"), true);
  EXPECT_NEAR(sampled.at("peak").get<double>(), 0.5, 1e-6);
}

TEST(ToolDsp, OfflineAndNormalizeKeepTheClipLength) {
  TempDir dir;
  const auto in = (dir.path() / "in.wav").string();
  write_float_wav(in, {sine(5000, 0.25), sine(5000, 0.5, 500.0)}, 48000);
  const auto offline = run_json(
      {"dsp", "offline", "maximizer", "threshold=-12", in, (dir.path() / "o.wav").string()});
  EXPECT_EQ(offline.at("frames"), 5000);
  EXPECT_GT(offline.at("latency").get<int>(), 0);
  run_json({"dsp", "offline", "gain", "gain=-6.0206", in, (dir.path() / "g.wav").string()});
  const auto g = read_wav(dir.path() / "g.wav");
  ASSERT_EQ(g.channels.size(), 2u);
  EXPECT_NEAR(g.channels[1][100], sine(5000, 0.25, 500.0)[100], 1e-4f);

  const auto normal =
      run_json({"dsp", "normalize", "--target-db", "-6.0206", in, (dir.path() / "n.wav").string()});
  EXPECT_NEAR(normal.at("peak_before").get<double>(), 0.5, 1e-3);
  EXPECT_NEAR(normal.at("peak_after").get<double>(), 0.5, 1e-3);
  const auto n = read_wav(dir.path() / "n.wav");
  EXPECT_NEAR(n.channels[0][12], sine(5000, 0.25)[12], 1e-4f) << "one gain for both channels";
}

TEST(ToolDsp, LoudnessReportsLevelsAndPeaks) {
  TempDir dir;
  const auto in = (dir.path() / "in.wav").string();
  write_float_wav(in, {sine(96000, 1.0), std::vector<float>(96000, 0.0f)}, 48000);
  const auto json = run_json({"dsp", "loudness", in});
  EXPECT_NEAR(json.at("integrated").get<double>(), -3.01, 0.1);
  EXPECT_NEAR(json.at("max_momentary").get<double>(), -3.01, 0.1);
  EXPECT_NEAR(json.at("peak").get<double>(), 1.0, 1e-4);
  EXPECT_GE(json.at("true_peak").get<double>(), json.at("peak").get<double>());
}

TEST(ToolDsp, TimeBaseChangesWriteTheirLengths) {
  TempDir dir;
  const auto in = (dir.path() / "in.wav").string();
  write_float_wav(in, {sine(4800, 0.5, 440.0), sine(4800, 0.5, 440.0)}, 48000);
  struct Case {
    std::vector<std::string> words;
    int frames;
    int rate;
  };
  const Case cases[] = {
      {{"resample", "--rate", "44100"}, 4410, 44100},
      {{"resample", "--rate", "48000"}, 4800, 48000},
      {{"stretch", "--ratio", "2"}, 9600, 48000},
      {{"pitch", "--semitones", "7"}, 4800, 48000},
      {{"speed-ramp", "--change", "0", "--selection", "1"}, 7200, 48000},
      {{"speed-ramp", "--change", "1", "--selection", "0", "--fades", "0"}, 4800, 48000},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args{"dsp"};
    args.insert(args.end(), c.words.begin(), c.words.end());
    args.push_back(in);
    args.push_back((dir.path() / "out.wav").string());
    const auto json = run_json(args);
    EXPECT_EQ(json.at("frames"), c.frames) << c.words[0];
    EXPECT_EQ(json.at("rate"), c.rate) << c.words[0];
    const auto out = read_wav(dir.path() / "out.wav");
    EXPECT_EQ(out.sample_rate, static_cast<std::uint32_t>(c.rate));
    ASSERT_EQ(out.channels.size(), 2u);
    EXPECT_EQ(out.channels[0].size(), static_cast<std::size_t>(c.frames)) << c.words[0];
  }
}

TEST(ToolDsp, TransientsAndStripSilenceFindTheirPlaces) {
  TempDir dir;
  const auto in = (dir.path() / "clicks.wav").string();
  std::vector<float> x(96000, 0.0f);
  x[24000] = 1.0f;
  x[72000] = 1.0f;
  write_float_wav(in, {x}, 48000);
  EXPECT_EQ(run_json({"dsp", "transients", in}).at("positions"), nlohmann::json({23977, 71977}));
  EXPECT_EQ(run_json({"dsp", "transients", "--sensitivity", "0", in}).at("positions").size(), 2u);
  const auto silence = run_json({"dsp", "strip-silence", "--threshold-db", "-20", "--min-length",
                                 "100", "--pad-before", "5", "--pad-after", "10", in});
  EXPECT_EQ(silence.at("regions"), nlohmann::json({{23995, 24011}, {71995, 72011}}));
}

TEST(ToolDsp, OfflineSubcommandsRefuseBadInputInOneSentence) {
  TempDir dir;
  const auto missing = (dir.path() / "missing.wav").string();
  const auto junk = (dir.path() / "junk.wav").string();
  write_file(junk, {'n', 'o', 't', ' ', 'a', 'u', 'd', 'i', 'o'});
  const auto out = (dir.path() / "out.wav").string();
  struct Case {
    std::vector<std::string> args;
    std::string sentence;
  };
  const Case cases[] = {
      {{"loudness", missing}, "Could not open \"" + missing + "\" for reading."},
      {{"transients", missing}, "Could not open \"" + missing + "\" for reading."},
      {{"resample", "--rate", "44100", missing, out},
       "Could not open \"" + missing + "\" for reading."},
      {{"offline", "gain", missing, out}, "Could not open \"" + missing + "\" for reading."},
      {{"render", "sampler", "--sample", missing, out},
       "Could not open \"" + missing + "\" for reading."},
      {{"normalize", "--target-db", "0", junk, out}, ""},
      {{"normalize", junk, out}, "The option \"--target-db\" is required."},
      {{"stretch", "--ratio", "x", junk, out}, "The option \"--ratio\" needs a number."},
      {{"pitch", "--octaves", "1", junk, out}, "Unknown option \"--octaves\"."},
      {{"resample", "--rate", "0", junk, out},
       "The option \"--rate\" needs a whole rate from 1 to 1536000 Hz."},
      {{"render", "drum_synth", "--channels", "65", out},
       "The option \"--channels\" needs a whole number from 1 to 64."},
      {{"render", "drum_synth", "--seconds", "nan", out},
       "The option \"--seconds\" needs a length from 0 to 3600 seconds."},
      {{"offline", "no_such", junk, out}, "Unknown built-in plug-in \"no_such\"."},
      {{"render", "drum_synth", "--seconds", "3600", "--rate", "1536000", "--channels", "64", out},
       "The render would hold more than 268435456 samples; ask for fewer seconds, channels or a "
       "lower rate."},
      {{"strip-silence", "--threshold-db", "-40", junk},
       "The option \"--min-length\" is required."},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args{"dsp"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const ToolRun run = run_tool(args);
    EXPECT_EQ(run.status, 1) << c.args[0];
    EXPECT_EQ(run.out, "") << c.args[0];
    ASSERT_FALSE(run.err.empty()) << c.args[0];
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    if (!c.sentence.empty())
      EXPECT_EQ(run.err, c.sentence + "\n");
    else
      EXPECT_TRUE(run.err.starts_with("Could not read \"" + junk + "\": ")) << run.err;
  }
  EXPECT_FALSE(fs::exists(out)) << "nothing is written after a refusal";
}

}  // namespace

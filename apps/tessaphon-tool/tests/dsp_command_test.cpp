// Runs the real build/tessaphon-tool (named by TESSAPHON_TOOL, which the test registration sets)
// and checks what it prints, writes and answers.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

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
  if (pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status)) run.status = WEXITSTATUS(status);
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
      {{"room_reverb"}, R"({"latency":0,"tail":80160})"},  // (pre-delay + 1.3 × decay + 0.1 s) × 48 kHz
      {{"compressor", "lookahead=5"}, R"({"latency":240,"tail":0})"},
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
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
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

  const ToolRun run = run_tool({"dsp", "process", "gain", "gain=-6", (dir.path() / "in.wav").string(), (dir.path() / "out.wav").string()});
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string written = read_text(dir.path() / "out.wav");
  const std::vector<std::uint8_t> out_bytes(written.begin(), written.end());
  const auto decoded = tessaphon::audio::decode_audio_file(out_bytes, std::string_view("wav"));
  ASSERT_TRUE(decoded.has_value());
  EXPECT_EQ(decoded->sample_rate, 44100u);
  ASSERT_EQ(decoded->channels.size(), 2u);
  const float gain = std::pow(10.0f, -6.0f / 20.0f);  // 0.501
  for (std::size_t c = 0; c < 2; ++c) {
    ASSERT_EQ(decoded->channels[c].size(), kFrames);
    for (std::size_t i = 0; i < kFrames; ++i) {
      ASSERT_NEAR(decoded->channels[c][i], input[c][i] * gain, 1e-6f) << "channel " << c << " frame " << i;
      ASSERT_NEAR(decoded->channels[c][i], input[c][i] / 2.0f, 0.003f * std::fabs(input[c][i]) + 1e-7f);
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
      {{"dsp", "process", "no_such_plugin", "in.wav", "out.wav"}, "Unknown built-in plug-in \"no_such_plugin\"."},
      {{"dsp", "process", "gain", "bogus=1", "in.wav", "out.wav"}, "Unknown parameter \"bogus\" of \"gain\"."},
  };
  for (const auto& c : cases) {
    const ToolRun run = run_tool(c.args);
    EXPECT_EQ(run.status, 1) << c.sentence;
    EXPECT_EQ(run.err, c.sentence + "\n");
    EXPECT_EQ(run.out, "") << c.sentence;
  }
}

}  // namespace

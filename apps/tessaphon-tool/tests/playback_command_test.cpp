// Runs build/tessaphon-tool's playback area: the device list on the tests' own ALSA configuration,
// and takes recorded from a WAV file, read back through the audio library.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "tessaphon/audio/audio_read.hpp"
#include "tessaphon/audio/wav_header.hpp"
#include "tessaphon/audio_io/testing/alsa_test_config.hpp"

namespace {

namespace fs = std::filesystem;

struct PlaybackRun {
  int status = -1;
  std::string out;
  std::string err;
};

std::string slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

class Folder {
 public:
  Folder() {
    std::string pattern = (fs::temp_directory_path() / "tessaphon-tool-playback-XXXXXX").string();
    if (mkdtemp(pattern.data()) != nullptr) path_ = pattern;
  }
  ~Folder() {
    std::error_code ec;
    if (!path_.empty()) fs::remove_all(path_, ec);
  }
  Folder(const Folder&) = delete;
  Folder& operator=(const Folder&) = delete;
  fs::path operator/(const std::string& name) const { return path_ / name; }

 private:
  fs::path path_;
};

PlaybackRun run_playback(std::vector<std::string> args) {
  const char* tool = std::getenv("TESSAPHON_TOOL");
  if (tool == nullptr) {
    ADD_FAILURE() << "TESSAPHON_TOOL is not set";
    return {};
  }
  Folder io;
  const fs::path out = io / "out", err = io / "err";
  args.insert(args.begin(), "playback");
  const pid_t pid = fork();
  if (pid == 0) {
    const int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (o < 0 || e < 0 || dup2(o, 1) < 0 || dup2(e, 2) < 0) _exit(127);
    std::vector<char*> argv{const_cast<char*>(tool)};
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(tool, argv.data());
    _exit(127);
  }
  PlaybackRun run;
  int status = 0;
  if (pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status)) run.status = WEXITSTATUS(status);
  run.out = slurp(out);
  run.err = slurp(err);
  return run;
}

// A float WAV whose channel c holds frame/1000 + c.
void write_wav(const fs::path& path, std::uint16_t channels, std::uint64_t frames) {
  const tessaphon::audio::WavHeaderArgs args{channels, 48000, 32, true, std::nullopt, std::nullopt, false};
  auto header = tessaphon::audio::build_wav_header(args, frames);
  ASSERT_TRUE(header.has_value());
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(header->data()), static_cast<std::streamsize>(header->size()));
  for (std::uint64_t f = 0; f < frames; ++f)
    for (std::uint16_t c = 0; c < channels; ++c) {
      const float v = static_cast<float>(f) / 1000.0f + static_cast<float>(c);
      out.write(reinterpret_cast<const char*>(&v), 4);
    }
}

struct WavBack {
  std::vector<std::vector<float>> channels;
  std::uint32_t sample_rate = 0;
};

WavBack read_wav(const fs::path& path) {
  const std::string text = slurp(path);
  const std::vector<std::uint8_t> bytes(text.begin(), text.end());
  auto decoded = tessaphon::audio::decode_audio_file(bytes, "wav");
  EXPECT_TRUE(decoded.has_value()) << path;
  if (!decoded) return {};
  return {std::move(decoded->buffer.planes), decoded->buffer.sample_rate};
}

TEST(ToolPlayback, DevicesListsTheAlsaHostAsJson) {
  tessaphon::audio_io::testing::alsa_test_config();
  const PlaybackRun run = run_playback({"devices"});
  ASSERT_EQ(run.status, 0) << run.err;
  const nlohmann::json hosts = nlohmann::json::parse(run.out);
  ASSERT_EQ(hosts.size(), 1u);
  EXPECT_EQ(hosts[0]["name"], "ALSA");
  bool quiet = false;
  for (const auto& d : hosts[0]["outputs"]) quiet |= d["name"] == "Quiet Out" && d["max_channel_count"] == 64;
  EXPECT_TRUE(quiet) << run.out;
}

TEST(ToolPlayback, TakeRecordsAFileIntoPartsWithAChannelMap) {
  Folder dir;
  write_wav(dir / "in.wav", 2, 5000);
  const PlaybackRun run = run_playback({"take", (dir / "in.wav").string(), (dir / "takes/Vox.wav").string(), "--map", "1,0,7",
                                "--max-samples", "6000"});
  ASSERT_EQ(run.status, 0) << run.err;
  const nlohmann::json result = nlohmann::json::parse(run.out);
  EXPECT_TRUE(result["error"].is_null());
  const std::vector<std::string> files{(dir / "takes/Vox.wav").string(), (dir / "takes/Vox-2.wav").string(),
                                       (dir / "takes/Vox-3.wav").string()};
  ASSERT_EQ(result["files"], files);
  // 6000 samples of three take channels: 2000 frames a file.
  std::uint64_t frame = 0;
  for (const auto& f : files) {
    const auto audio = read_wav(f);
    ASSERT_EQ(audio.channels.size(), 3u);
    EXPECT_FLOAT_EQ(audio.channels[0][0], static_cast<float>(frame) / 1000.0f + 1.0f) << f;
    EXPECT_FLOAT_EQ(audio.channels[1][0], static_cast<float>(frame) / 1000.0f) << f;
    EXPECT_EQ(audio.channels[2][0], 0.0f) << f;  // no input channel 7: silence
    frame += audio.channels[0].size();
  }
  EXPECT_EQ(frame, 5000u);
}

TEST(ToolPlayback, ARefusedStartSaysWhyAndFails) {
  Folder dir;
  write_wav(dir / "in.wav", 1, 10);
  std::ofstream(dir / "Taken.wav") << "keep";
  struct Case {
    std::vector<std::string> args;
    std::string err;
  };
  const Case cases[] = {
      {{"take", (dir / "in.wav").string(), (dir / "Taken.wav").string()}, (dir / "Taken.wav").string() + ": File exists\n"},
      {{"take", (dir / "in.wav").string(), (dir / "in.wav/Take.wav").string()},
       (dir / "in.wav/Take.wav").string() + ": Not a directory\n"},
      {{"take", (dir / "in.wav").string(), (dir / "x.wav").string(), "--map", "1,,2"},
       "--map needs input channel numbers separated by commas, not \"1,,2\".\n"},
      {{"take", (dir / "missing.wav").string(), (dir / "y.wav").string()}, (dir / "missing.wav").string() + ": cannot be read.\n"},
  };
  for (const Case& c : cases) {
    const PlaybackRun run = run_playback(c.args);
    EXPECT_EQ(run.status, 1) << c.err;
    EXPECT_EQ(run.err, c.err);
    EXPECT_TRUE(run.out.empty());
  }
  EXPECT_EQ(slurp(dir / "Taken.wav"), "keep");
}

}  // namespace

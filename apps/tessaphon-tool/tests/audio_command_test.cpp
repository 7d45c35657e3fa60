// Runs the real build/tessaphon-tool's audio area on files made by the reference tools and checks
// what it prints and writes; written FLAC files are verified with `flac -t`.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

const fs::path kData = fs::path("../../libs/audio/tests/data");

struct AudioRun {
  int status = -1;
  std::string out;
  std::string err;
};

std::string file_text(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Runs `program` with `args`, its output caught in files under `folder`.
AudioRun spawn_and_wait(const std::string& program, const std::vector<std::string>& args, const fs::path& folder) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  const auto out = (folder / "stdout").string();
  const auto err = (folder / "stderr").string();
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  std::vector<char*> argv{const_cast<char*>(program.c_str())};
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  AudioRun run;
  if (posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv.data(), environ) == 0) {
    int status = 0;
    waitpid(pid, &status, 0);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  posix_spawn_file_actions_destroy(&actions);
  run.out = file_text(out);
  run.err = file_text(err);
  return run;
}

class AudioArea : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "tessaphon-audio-area-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
    const char* tool = std::getenv("TESSAPHON_TOOL");
    ASSERT_NE(tool, nullptr) << "TESSAPHON_TOOL is not set";
    tool_ = tool;
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(folder_, ec);
  }
  AudioRun audio(std::vector<std::string> args) {
    args.insert(args.begin(), "audio");
    return spawn_and_wait(tool_, args, folder_);
  }
  fs::path file(const std::string& name) const { return folder_ / name; }

  fs::path folder_;
  std::string tool_;
};

TEST_F(AudioArea, InfoPrintsTheDescriptionByFieldName) {
  const auto run = audio({"info", (kData / "tone.aiff").string()});
  ASSERT_EQ(run.status, 0) << run.err;
  const auto info = nlohmann::json::parse(run.out);
  EXPECT_EQ(info["container"], "Aiff");
  EXPECT_EQ(info["codec"], 0);
  EXPECT_EQ(info["sample_format"], 2);  // I24
  EXPECT_EQ(info["frames"], 1103);
  EXPECT_EQ(info["channels"], 2);
  EXPECT_EQ(info["sample_rate"], 22050);
  EXPECT_EQ(info["channel_mask"], 3);
  EXPECT_TRUE(info["metadata"].is_null());
}

TEST_F(AudioArea, DecodeWritesInterleavedFloatsThatEncodeTurnsIntoFilesAgain) {
  const auto decoded = file("tone.f32");
  const auto run = audio({"decode", (kData / "tone.flac").string(), decoded.string()});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(nlohmann::json::parse(run.out)["container"], "Flac");
  ASSERT_EQ(fs::file_size(decoded), 1103u * 2 * 4);

  struct Case {
    std::vector<std::string> options;
    const char* name;
    const char* magic;
  };
  const Case cases[] = {
      {{"flac", "16", "22050", "2"}, "a.flac", "fLaC"},
      {{"flac", "24", "22050", "2"}, "b.flac", "fLaC"},
      {{"flac", "32", "22050", "2"}, "c.flac", "fLaC"},
      {{"wav", "32f", "22050", "2"}, "a.wav", "RIFF"},
      {{"aiff", "24", "22050", "2"}, "a.aiff", "FORM"},
  };
  for (const auto& c : cases) {
    auto args = c.options;
    args.insert(args.begin(), "encode");
    args.push_back(decoded.string());
    args.push_back(file(c.name).string());
    const auto encoded = audio(args);
    ASSERT_EQ(encoded.status, 0) << c.name << ": " << encoded.err;
    EXPECT_EQ(file_text(file(c.name)).substr(0, 4), c.magic) << c.name;
    const auto back = audio({"info", file(c.name).string()});
    ASSERT_EQ(back.status, 0) << c.name;
    EXPECT_EQ(nlohmann::json::parse(back.out)["frames"], 1103) << c.name;
  }
  // The reference decoder accepts what was written, MD5 included.
  for (const auto* name : {"a.flac", "b.flac", "c.flac"}) {
    const auto tested = spawn_and_wait("flac", {"-t", "-s", file(name).string()}, folder_);
    EXPECT_EQ(tested.status, 0) << name << ": " << tested.err;
  }
  const auto rf64 = audio({"encode", "wav", "16", "22050", "2", decoded.string(), file("r.wav").string(), "--rf64",
                           "--dither", "--mask", "0x3"});
  ASSERT_EQ(rf64.status, 0) << rf64.err;
  EXPECT_EQ(file_text(file("r.wav")).substr(0, 4), "RF64");
}

TEST_F(AudioArea, FailuresPrintTheSentenceAndExitWithOne) {
  std::ofstream(file("noise.bin"), std::ios::binary) << std::string(100, 'x');
  std::ofstream(file("four.f32"), std::ios::binary) << std::string(16, '\0');
  struct Case {
    std::vector<std::string> args;
    const char* sentence;
  };
  const Case cases[] = {
      {{"info", file("noise.bin").string()}, "unsupported audio: no supported container found\n"},
      {{"decode", file("noise.bin").string(), file("x").string()}, "unsupported audio: no supported container found\n"},
      {{"encode", "flac", "32f", "8000", "1", file("four.f32").string(), file("x.flac").string()},
       "unsupported audio: FLAC cannot store 32-bit float samples\n"},
      {{"encode", "wav", "16", "8000", "2", file("four.f32").string(), file("x.wav").string(), "--mask", "0x3F"},
       "audio encode failed: a 6-channel layout for 2 channels\n"},
      {{"encode", "wav", "16", "0", "1", file("four.f32").string(), file("x.wav").string()},
       "audio encode failed: sample rate is 0\n"},
  };
  for (const auto& c : cases) {
    const auto run = audio(c.args);
    EXPECT_EQ(run.status, 1) << c.args[0];
    EXPECT_EQ(run.err, c.sentence) << c.args[0];
    EXPECT_EQ(run.out, "") << c.args[0];
  }
}

}  // namespace

// Runs build/tessaphon-tool's mix area on session documents written here, with their sources as
// real WAV files, and reads the rendered files back.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tessaphon/audio/audio_read.hpp"
#include "tessaphon/audio/encode_audio_file.hpp"
#include "tessaphon/tssn/session.hpp"

namespace {

namespace fs = std::filesystem;
using namespace tessaphon;

struct MixRun {
  int status = -1;
  std::string err;
};

class MixDir {
 public:
  MixDir() {
    std::string pattern = (fs::temp_directory_path() / "tessaphon-mix-tool-XXXXXX").string();
    if (mkdtemp(pattern.data()) != nullptr) path_ = pattern;
  }
  ~MixDir() {
    std::error_code ec;
    if (!path_.empty()) fs::remove_all(path_, ec);
  }
  MixDir(const MixDir&) = delete;
  MixDir& operator=(const MixDir&) = delete;
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

MixRun run_mix(const std::vector<std::string>& args, const fs::path& dir) {
  const char* tool = std::getenv("TESSAPHON_TOOL");
  if (tool == nullptr) {
    ADD_FAILURE() << "TESSAPHON_TOOL is not set";
    return {};
  }
  const fs::path err = dir / "stderr.txt";
  const pid_t pid = fork();
  if (pid == 0) {
    const int err_fd = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (err_fd < 0 || dup2(err_fd, 2) < 0) _exit(127);
    std::vector<char*> argv{const_cast<char*>(tool), const_cast<char*>("mix")};
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(tool, argv.data());
    _exit(127);
  }
  MixRun run;
  int status = 0;
  if (pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status)) run.status = WEXITSTATUS(status);
  std::ifstream in(err);
  std::ostringstream text;
  text << in.rdbuf();
  run.err = text.str();
  return run;
}

void write_wav(const fs::path& path, const std::vector<std::vector<float>>& channels, std::uint32_t rate) {
  audio::EncodeOptions settings;
  settings.bit_depth = audio::BitDepth::Float32;
  const auto bytes = audio::encode_audio_file(audio::AudioBuffer{channels, rate}, settings);
  ASSERT_TRUE(bytes.has_value());
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes->data()), static_cast<std::streamsize>(bytes->size()));
}

audio::DecodedAudio read_wav(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto decoded = audio::decode_audio_file(bytes, "wav");
  EXPECT_TRUE(decoded.has_value()) << path;
  return decoded ? *decoded : audio::DecodedAudio{};
}

// Two stereo tracks at 44.1 kHz: a ramp and a constant, the second with a -6 dB fader; and a mono
// track with a -20 dB fader for the commit.
fs::path write_session(const fs::path& dir) {
  constexpr std::uint32_t kRate = 44100;
  std::vector<float> ramp(5000);
  for (std::size_t i = 0; i < ramp.size(); ++i) ramp[i] = static_cast<float>(i) / 10000.0f;
  write_wav(dir / "ramp.wav", {ramp, ramp}, kRate);
  write_wav(dir / "half.wav", {std::vector<float>(5000, 0.5f), std::vector<float>(5000, 0.5f)}, kRate);
  write_wav(dir / "mono.wav", {std::vector<float>(5000, 0.25f)}, kRate);
  auto s = tssn::new_session();
  s.sample_rate = kRate;
  const char* files[] = {"ramp.wav", "half.wav", "mono.wav"};
  for (std::uint64_t i = 0; i < 3; ++i) {
    tssn::Source src;
    src.id = 100 + i;
    src.name = files[i];
    src.path = files[i];
    src.channels = i == 2 ? 1 : 2;
    src.frames = 5000;
    src.sample_rate = kRate;
    s.sources.push_back(src);
    tssn::Track t;
    t.id = 1 + i;
    t.name = "T" + std::to_string(i);
    t.format = {i == 2 ? tssn::ChannelVariant::Mono : tssn::ChannelVariant::Stereo, 0};
    t.mixer = tssn::new_mixer(t.format);
    if (i == 1) t.mixer.volume_db = -6.0f;
    if (i == 2) t.mixer.volume_db = -20.0f;
    tssn::Clip c;
    c.id = 10 + i;
    c.start = 0;
    c.length = 5000;
    c.content.kind = tssn::ClipContent::Kind::Audio;
    c.content.source = 100 + i;
    tssn::Playlist p;
    p.clips = std::vector<tssn::Clip>{c};
    t.playlists.push_back(p);
    s.tracks.push_back(t);
  }
  s.next_id = 200;
  const auto text = tssn::write_session_text(s);
  EXPECT_TRUE(text.has_value());
  const fs::path doc = dir / "mix.tssn";
  std::ofstream(doc) << *text;
  return doc;
}

TEST(ToolMix, MixdownWritesTheMainMixAtTheSessionRate) {
  MixDir dir;
  const auto doc = write_session(dir.path());
  const auto out = dir.path() / "main.wav";
  const auto run = run_mix({"mixdown", doc.string(), out.string(), "--start", "1000", "--end", "4000"}, dir.path());
  ASSERT_EQ(run.status, 0) << run.err;
  const auto wav = read_wav(out);
  EXPECT_EQ(wav.buffer.sample_rate, 44100u);
  ASSERT_EQ(wav.buffer.planes.size(), 2u);
  ASSERT_EQ(wav.buffer.planes[0].size(), 3000u);
  const float half = 0.5f * 0.50118723f;
  const float mono = 0.25f * 0.70794576f * 0.1f;
  EXPECT_NEAR(wav.buffer.planes[0][0], 0.1f + half + mono, 1e-6f);
  EXPECT_NEAR(wav.buffer.planes[1][2999], 0.3999f + half + mono, 1e-6f);
}

TEST(ToolMix, TrackAndCommitRenderOneTrackAt24Bits) {
  MixDir dir;
  const auto doc = write_session(dir.path());
  const auto track = dir.path() / "track.wav";
  auto run = run_mix({"track", doc.string(), track.string(), "--end", "2000", "--track", "2", "--depth", "24"},
                     dir.path());
  ASSERT_EQ(run.status, 0) << run.err;
  auto wav = read_wav(track);
  ASSERT_EQ(wav.buffer.planes.size(), 2u);
  EXPECT_NEAR(wav.buffer.planes[0][10], 0.5f, 1.0f / 8388608.0f);  // no fader in a track render
  const auto commit = dir.path() / "commit.wav";
  run = run_mix({"commit", doc.string(), commit.string(), "--end", "2000", "--track", "3"}, dir.path());
  ASSERT_EQ(run.status, 0) << run.err;
  wav = read_wav(commit);
  ASSERT_EQ(wav.buffer.planes.size(), 1u);
  EXPECT_FLOAT_EQ(wav.buffer.planes[0][10], 0.25f);
}

TEST(ToolMix, BadRequestsGetOneSentenceAndStatusOne) {
  MixDir dir;
  const auto doc = write_session(dir.path());
  const auto out = (dir.path() / "x.wav").string();
  const std::vector<std::vector<std::string>> cases = {
      {"mixdown", doc.string(), out},
      {"mixdown", doc.string(), out, "--end", "ten"},
      {"mixdown", doc.string(), out, "--end", "100", "--depth", "16"},
      {"mixdown", doc.string(), out, "--end", "100", "--bus", "77"},
      {"remix", doc.string(), out, "--end", "100"},
      {"track", doc.string(), out, "--end", "100"},
      {"commit", doc.string(), out, "--end", "100", "--track", "99"},
      {"track", doc.string(), out, "--end", "100", "--track", "1", "--loud", "yes"},
      {"mixdown", doc.string(), out, "--start", "100", "--end", "100"},
      {"track", doc.string(), out, "--end", "9000000000", "--track", "1"},
      {"mixdown", (dir.path() / "none.tssn").string(), out, "--end", "100"},
  };
  for (const auto& c : cases) {
    const auto run = run_mix(c, dir.path());
    EXPECT_EQ(run.status, 1) << c[0] << " " << c.back();
    EXPECT_FALSE(run.err.empty()) << c.back();
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
  }
}

TEST(ToolMix, AnUnreadableSourceIsRefused) {
  MixDir dir;
  const auto doc = write_session(dir.path());
  fs::remove(dir.path() / "half.wav");
  const auto run = run_mix({"mixdown", doc.string(), (dir.path() / "x.wav").string(), "--end", "100"}, dir.path());
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("half.wav"), std::string::npos) << run.err;
  EXPECT_FALSE(fs::exists(dir.path() / "x.wav"));
}

}  // namespace

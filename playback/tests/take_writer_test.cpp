#include "tessaphon/playback/take_writer.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <iterator>

#include "tessaphon/audio/audio_read.hpp"
#include "temp_folder.hpp"

namespace tessaphon::playback {
namespace {

namespace fs = std::filesystem;

fs::path part_path(const fs::path& first, std::uint64_t n) {
  return first.parent_path() / (first.stem().string() + "-" + std::to_string(n) + ".wav");
}

struct TakeBack {
  std::vector<std::vector<float>> channels;
  std::uint32_t sample_rate = 0;
};

TakeBack read_back(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto decoded = audio::decode_audio_file(bytes, "wav");
  EXPECT_TRUE(decoded.has_value()) << path << ": " << (decoded ? "" : decoded.error().text);
  if (!decoded) return {};
  return {std::move(decoded->buffer.planes), decoded->buffer.sample_rate};
}

// Interleaved stereo frames whose left sample is the frame number and right its negative.
std::vector<float> ramp(std::uint64_t first, std::uint64_t frames) {
  std::vector<float> out;
  for (std::uint64_t f = first; f < first + frames; ++f) {
    out.push_back(static_cast<float>(f));
    out.push_back(-static_cast<float>(f));
  }
  return out;
}

class TakeWriter : public ::testing::Test {
 protected:
  RecordingTake make(const std::string& name, std::vector<std::uint64_t> channels = {0, 1},
                     std::uint64_t max_samples = std::uint64_t{1} << 30) {
    auto take = create_take(std::move(channels), 7, folder_.file(name), 48000, part_path, max_samples);
    EXPECT_TRUE(take.has_value()) << take.error();
    return std::move(*take);
  }
  testing::TempFolder folder_;
};

TEST_F(TakeWriter, RewritesTheHeaderInPlaceAndReadsBack) {
  std::vector<RecordingTake> takes;
  takes.push_back(make("Vox.wav"));
  const auto header_only = fs::file_size(folder_.file("Vox.wav"));
  std::vector<float> pending = ramp(0, 300);
  pending.push_back(0.5f);  // half a frame waits for the next pass
  write_take_block(takes, pending, 2);
  EXPECT_EQ(pending, std::vector<float>{0.5f});
  write_take_header(takes[0]);
  EXPECT_EQ(fs::file_size(folder_.file("Vox.wav")), header_only + 300 * 2 * 4);  // same header length
  const RecordingResult result = finish_takes(takes);
  ASSERT_EQ(result.files, (std::vector<RecordedFile>{{7, folder_.file("Vox.wav")}}));
  EXPECT_FALSE(result.error);
  const TakeBack audio = read_back(folder_.file("Vox.wav"));
  ASSERT_EQ(audio.channels.size(), 2u);
  ASSERT_EQ(audio.channels[0].size(), 300u);
  EXPECT_EQ(audio.sample_rate, 48000u);
  EXPECT_EQ(audio.channels[0][299], 299.0f);
  EXPECT_EQ(audio.channels[1][299], -299.0f);
}

TEST_F(TakeWriter, SplitsALongTakeIntoPartsAtTheLimit) {
  std::vector<RecordingTake> takes;
  takes.push_back(make("Gtr.wav", {0, 1}, 2000));  // 1000 stereo frames per file
  std::vector<float> pending = ramp(0, 1700);
  write_take_block(takes, pending, 2);
  pending = ramp(1700, 800);
  write_take_block(takes, pending, 2);
  const RecordingResult result = finish_takes(takes);
  const std::vector<RecordedFile> expected{
      {7, folder_.file("Gtr.wav")}, {7, folder_.file("Gtr-2.wav")}, {7, folder_.file("Gtr-3.wav")}};
  ASSERT_EQ(result.files, expected);
  std::uint64_t frame = 0;
  for (const auto& [sizes, file] : {std::pair{1000u, expected[0]}, {1000u, expected[1]}, {500u, expected[2]}}) {
    const TakeBack audio = read_back(file.path);
    ASSERT_EQ(audio.channels[0].size(), sizes) << file.path;
    EXPECT_EQ(audio.channels[0].front(), static_cast<float>(frame)) << file.path;  // no frame lost or doubled
    frame += sizes;
  }
}

TEST_F(TakeWriter, AMissingInputChannelRecordsSilenceAndThePeaksFollow) {
  std::vector<RecordingTake> takes;
  takes.push_back(make("Map.wav", {1, 5}));
  std::vector<float> pending = ramp(0, 200);
  write_take_block(takes, pending, 2);
  {
    std::lock_guard lock(takes[0].peaks->lock);
    ASSERT_EQ(takes[0].peaks->channels[0].size(), 2u);  // 200 frames: two runs of 128
    EXPECT_EQ(takes[0].peaks->channels[0][0], (std::pair{-127.0f, 0.0f}));
    EXPECT_EQ(takes[0].peaks->channels[0][1], (std::pair{-199.0f, -128.0f}));
    EXPECT_EQ(takes[0].peaks->channels[1][1], (std::pair{0.0f, 0.0f}));
  }
  finish_takes(takes);
  const TakeBack audio = read_back(folder_.file("Map.wav"));
  EXPECT_EQ(audio.channels[0][10], -10.0f);
  EXPECT_EQ(audio.channels[1][10], 0.0f);
}

TEST_F(TakeWriter, AFailingTakeStopsWhileTheOtherGoesOn) {
  std::vector<RecordingTake> takes;
  takes.push_back(make("Good.wav"));
  takes.push_back(make("Bad.wav"));
  std::vector<float> pending = ramp(0, 100);
  write_take_block(takes, pending, 2);
  // The second take's file can no longer be written to.
  ::close(takes[1].fd);
  takes[1].fd = ::open(folder_.file("Bad.wav").c_str(), O_RDONLY | O_CLOEXEC);
  pending = ramp(100, 100);
  write_take_block(takes, pending, 2);
  ASSERT_TRUE(takes[1].error.has_value());
  EXPECT_EQ(*takes[1].error, folder_.file("Bad.wav").string() + ": Bad file descriptor");
  pending = ramp(200, 100);
  write_take_block(takes, pending, 2);
  const RecordingResult result = finish_takes(takes);
  EXPECT_EQ(result.error, takes[1].error);
  EXPECT_EQ(result.files, (std::vector<RecordedFile>{{7, folder_.file("Good.wav")}, {7, folder_.file("Bad.wav")}}));
  EXPECT_EQ(read_back(folder_.file("Good.wav")).channels[0].size(), 300u);
}

TEST_F(TakeWriter, AnEmptyTakeLeavesNoFile) {
  std::vector<RecordingTake> takes;
  takes.push_back(make("Empty.wav"));
  const RecordingResult result = finish_takes(takes);
  EXPECT_TRUE(result.files.empty());
  EXPECT_FALSE(fs::exists(folder_.file("Empty.wav")));
}

TEST_F(TakeWriter, RefusesAnUnusablePathWithThePathAndTheReason) {
  std::ofstream(folder_.file("plain.txt")) << "x";
  struct Case {
    fs::path path;
    std::uint32_t rate;
    std::string reason;
  };
  const Case cases[] = {
      {folder_.file("plain.txt") / "Take.wav", 48000, "Not a directory"},
      {folder_.file("plain.txt"), 48000, "File exists"},  // never written over
      {folder_.file("NoRate.wav"), 0, "a WAV needs channels and a sample rate"},
  };
  for (const Case& c : cases) {
    auto take = create_take({0}, 1, c.path, c.rate, part_path, 1024);
    ASSERT_FALSE(take.has_value()) << c.path;
    EXPECT_EQ(take.error(), c.path.string() + ": " + c.reason);
  }
  // The take whose header could not be written leaves no header-only file.
  EXPECT_FALSE(fs::exists(folder_.file("NoRate.wav")));
  EXPECT_EQ(std::ifstream(folder_.file("plain.txt")).get(), 'x');
}

}  // namespace
}  // namespace tessaphon::playback

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <limits>
#include <stdexcept>
#include <thread>

#include "tessaphon/audio/audio_read.hpp"
#include "tessaphon/audio_io/testing/alsa_test_config.hpp"
#include "tessaphon/playback/audio_input.hpp"
#include "temp_folder.hpp"

namespace tessaphon::playback {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

fs::path part_path(const fs::path& first, std::uint64_t n) {
  return first.parent_path() / (first.stem().string() + "-" + std::to_string(n) + ".wav");
}

std::uint64_t frames_in(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto info = audio::audio_file_info(bytes, "wav");
  return info ? info->frames : std::numeric_limits<std::uint64_t>::max();
}

// Feeds frames to a detached input as the capture callback would, waiting for room in the ring.
void feed(AudioInput& input, CaptureState& capture, std::uint64_t frames, float value) {
  std::vector<float> chunk(1024 * input.channels, value);
  for (std::uint64_t done = 0; done < frames;) {
    const std::uint64_t n = std::min<std::uint64_t>(1024, frames - done);
    while (input.ring->capacity() - input.ring->waiting() < n * input.channels) std::this_thread::sleep_for(1ms);
    capture_chunk_f32(capture, std::span(chunk.data(), n * input.channels));
    done += n;
  }
}

class Recording : public ::testing::Test {
 protected:
  AudioInput input_ = detached_audio_input("Desk", 2, 48000);
  CaptureState capture_ = new_capture_state(input_.ring, input_.monitor, 2);
  testing::TempFolder folder_;
};

TEST_F(Recording, RecordsTwoTakesUntilStopped) {
  ASSERT_TRUE(start_recording(input_,
                              {{{0, 1}, 1, folder_.file("A.wav")}, {{1}, 2, folder_.file("sub/B.wav")}},
                              part_path, std::uint64_t{1} << 30));
  feed(input_, capture_, 5000, 0.25f);
  const RecordingResult result = stop_recording(input_);
  EXPECT_FALSE(result.error) << *result.error;
  ASSERT_EQ(result.files, (std::vector<RecordedFile>{{1, folder_.file("A.wav")}, {2, folder_.file("sub/B.wav")}}));
  EXPECT_EQ(frames_in(folder_.file("A.wav")), 5000u);
  EXPECT_EQ(frames_in(folder_.file("sub/B.wav")), 5000u);
}

TEST_F(Recording, AStartWhileRecordingIsRefusedAndLeavesTheRecordingAlone) {
  ASSERT_TRUE(start_recording(input_, {{{0}, 1, folder_.file("A.wav")}}, part_path, 1 << 20));
  const auto second = start_recording(input_, {{{0}, 2, folder_.file("B.wav")}}, part_path, 1 << 20);
  ASSERT_FALSE(second);
  EXPECT_EQ(second.error(), "already recording");
  EXPECT_FALSE(fs::exists(folder_.file("B.wav")));
  feed(input_, capture_, 100, 0.5f);
  EXPECT_EQ(stop_recording(input_).files.size(), 1u);
}

TEST_F(Recording, AFailedStartLeavesNoFilesAndNoRecording) {
  std::ofstream(folder_.file("Taken.wav")) << "mine";
  const auto started = start_recording(
      input_, {{{0}, 1, folder_.file("First.wav")}, {{1}, 2, folder_.file("Taken.wav")}}, part_path, 1 << 20);
  ASSERT_FALSE(started);
  EXPECT_EQ(started.error(), folder_.file("Taken.wav").string() + ": File exists");
  EXPECT_FALSE(fs::exists(folder_.file("First.wav")));  // the header-only file of the attempt is gone
  EXPECT_FALSE(input_.ring->recording.load());
  EXPECT_FALSE(input_.writer.has_value());
  // The input stays usable.
  ASSERT_TRUE(start_recording(input_, {{{0}, 1, folder_.file("First.wav")}}, part_path, 1 << 20));
  feed(input_, capture_, 10, 0.5f);
  EXPECT_EQ(stop_recording(input_).files.size(), 1u);
}

TEST_F(Recording, AShortRecordingLeavesNoFiles) {
  ASSERT_TRUE(start_recording(input_, {{{0, 1}, 1, folder_.file("Short.wav")}}, part_path, 1 << 20));
  const RecordingResult result = stop_recording(input_);
  EXPECT_TRUE(result.files.empty());
  EXPECT_FALSE(result.error);
  EXPECT_FALSE(fs::exists(folder_.file("Short.wav")));
}

TEST_F(Recording, AWriterThatFailsInsideKeepsItsFilesWithFinishedHeaders) {
  const auto throwing = [](const fs::path&, std::uint64_t) -> fs::path { throw std::runtime_error("naming broke"); };
  ASSERT_TRUE(start_recording(input_, {{{0, 1}, 1, folder_.file("Long.wav")}}, throwing, 2048));
  feed(input_, capture_, 1500, 0.5f);  // past the 1024-frame limit: the next part's name is asked
  const RecordingResult result = stop_recording(input_);
  ASSERT_TRUE(result.error);
  EXPECT_EQ(*result.error, "the take writer hit an internal error (see the log)");
  ASSERT_EQ(result.files, (std::vector<RecordedFile>{{1, folder_.file("Long.wav")}}));
  EXPECT_EQ(frames_in(folder_.file("Long.wav")), 1024u);
}

TEST_F(Recording, ReportsInputLostToASlowDiskOnlyForWholeFrames) {
  struct Case {
    std::uint64_t dropped;
    std::optional<std::string> error;
  };
  const Case cases[] = {
      {47, "0 ms of input lost: the disk was too slow"},  // 23 frames still count
      {1, std::nullopt},                                  // less than a frame
      {96000, "1000 ms of input lost: the disk was too slow"},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(start_recording(input_, {}, part_path, 1 << 20));
    input_.ring->dropped.store(c.dropped);
    EXPECT_EQ(stop_recording(input_).error, c.error) << c.dropped;
    EXPECT_EQ(input_.ring->dropped.load(), 0u);
  }
}

TEST_F(Recording, PollsWriterErrorsOnceAndInputProblemsUntilDropped) {
  input_.ring->post_writer_error("A.wav: disk full");
  EXPECT_EQ(poll_input(input_), (RecordNotice{RecordNoticeKind::WriterError, "A.wav: disk full"}));
  EXPECT_EQ(poll_input(input_), std::nullopt);
  on_input_error(*input_.ring, {audio_io::StreamErrorKind::BufferUnderrun, "overrun"});
  EXPECT_EQ(poll_input(input_), std::nullopt);
  on_input_error(*input_.ring, {audio_io::StreamErrorKind::DeviceNotAvailable, "gone"});
  EXPECT_EQ(poll_input(input_), (RecordNotice{RecordNoticeKind::InputProblem, "\u201cDesk\u201d is unavailable"}));
  input_.ring->status.store(static_cast<std::uint8_t>(InputStatus::Failed));
  on_input_error(*input_.ring, {audio_io::StreamErrorKind::DeviceNotAvailable, "gone"});  // failed stays failed
  for (int i = 0; i < 2; ++i)
    EXPECT_EQ(poll_input(input_),
              (RecordNotice{RecordNoticeKind::InputProblem, "the audio input hit an internal error (see the log)"}));
}

TEST_F(Recording, ReportsAStallOnlyWhileRecording) {
  input_.last_change -= 5s;
  EXPECT_EQ(poll_input(input_), std::nullopt);  // not recording: the watch restarts
  ASSERT_TRUE(start_recording(input_, {}, part_path, 1 << 20));
  input_.last_change -= 3s;
  EXPECT_EQ(poll_input(input_), (RecordNotice{RecordNoticeKind::InputProblem, "\u201cDesk\u201d stopped sending audio"}));
  stop_recording(input_);
}

TEST(CaptureCallback, ConvertsEachFormatToFloat) {
  auto ring = std::make_shared<CaptureRing>(48000, 1);
  auto monitor = new_input_monitor(1, 48000);
  CaptureState state = new_capture_state(ring, monitor, 1);
  ring->recording.store(true);
  const std::int16_t i16[] = {-32768, 16384};
  const std::int32_t i32[] = {std::numeric_limits<std::int32_t>::min(), 1 << 30};
  const float f32[] = {0.75f, std::numeric_limits<float>::quiet_NaN()};
  capture_chunk_i16(state, i16);
  capture_chunk_i32(state, i32);
  capture_chunk_f32(state, f32);
  std::vector<float> drained;
  ring->drain_into(drained);
  EXPECT_EQ(drained, (std::vector<float>{-1.0f, 0.5f, -1.0f, 0.5f, 0.75f, 0.0f}));
  EXPECT_EQ(ring->callbacks.load(), 3u);
  EXPECT_EQ(monitor->queue.size(), 6u);
}

TEST(CaptureCallback, SplitsLongBuffersIntoChunks) {
  auto ring = std::make_shared<CaptureRing>(48000, 2);
  CaptureState state = new_capture_state(ring, new_input_monitor(2, 48000), 2);
  ring->recording.store(true);
  std::vector<float> buffer(2 * 20000, 0.125f);
  capture_chunk_f32(state, buffer);
  EXPECT_EQ(ring->waiting(), buffer.size());
  EXPECT_EQ(ring->callbacks.load(), 1u);
}

TEST(PerFileLimit, FollowsTheRateRatioWhenTheRatesDiffer) {
  EXPECT_EQ(max_samples_per_file(48000, 48000), std::uint64_t{1} << 30);
  EXPECT_EQ(max_samples_per_file(48000, 0), std::uint64_t{1} << 30);
  EXPECT_EQ(max_samples_per_file(96000, 48000), std::uint64_t{1} << 29);
  EXPECT_EQ(max_samples_per_file(768000, 44100), std::uint64_t{1} << 30);
  EXPECT_EQ(max_samples_per_file(44100, 48000), (std::uint64_t{44100} << 28) / 48000);
}

TEST(OpenInputDevice, CapturesFromTheConfiguredPcm) {
  audio_io::testing::alsa_test_config();
  AudioConfig config;
  config.input = "From File";
  config.sample_rate = 44100;
  config.buffer_size = 512;
  auto input = open_input_device(config);
  ASSERT_TRUE(input.has_value()) << input.error();
  EXPECT_EQ(input->device_name, "From File");
  EXPECT_EQ(input->sample_rate, 44100u);
  EXPECT_GE(input->channels, 1u);
  for (int i = 0; i < 5000 && input->ring->callbacks.load() < 3; ++i) std::this_thread::sleep_for(1ms);
  EXPECT_GE(input->ring->callbacks.load(), 3u);
  EXPECT_EQ(poll_input(*input), std::nullopt);
}

TEST(OpenInputDevice, AnUnusableDeviceFailsWithTheLayersText) {
  audio_io::testing::alsa_test_config();
  AudioConfig config;
  config.input = "Broken Card";
  auto input = open_input_device(config);
  ASSERT_FALSE(input.has_value());
  EXPECT_NE(input.error().find("broken"), std::string::npos) << input.error();
}

}  // namespace
}  // namespace tessaphon::playback

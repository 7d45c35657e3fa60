#include "tessaphon/playback/playback.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "tessaphon/audio_io/testing/alsa_test_config.hpp"
#include "tessaphon/log/capture.hpp"

namespace tessaphon::playback {
namespace {

using namespace std::chrono_literals;

struct Calls {
  std::mutex mutex;
  std::condition_variable changed;
  int count = 0;
  std::thread::id from;
};

SessionSnapshot session_at(std::uint32_t rate) {
  auto s = std::make_shared<tssn::Session>(tssn::new_session());
  s->sample_rate = rate;
  return s;
}

template <typename Done>
bool wait_for(Done done) {
  for (int i = 0; i < 10000 && !done(); ++i) std::this_thread::sleep_for(1ms);
  return done();
}

TEST(SilentClock, TellsFromTheAudioSideWhenTheClockRunsAndThenStaysQuiet) {
  auto calls = std::make_shared<Calls>();
  {
    PlaybackHandle handle = start_silent_playback(nullptr, [calls] {
      std::lock_guard lock(calls->mutex);
      ++calls->count;
      calls->from = std::this_thread::get_id();
      calls->changed.notify_all();
    });
    EXPECT_TRUE(handle.silent());
    std::unique_lock lock(calls->mutex);
    ASSERT_TRUE(calls->changed.wait_for(lock, 10s, [&] { return calls->count > 0; }));
    EXPECT_NE(calls->from, std::this_thread::get_id());
    EXPECT_FALSE(calls->changed.wait_for(lock, 100ms, [&] { return calls->count > 1; }));
  }
  std::lock_guard lock(calls->mutex);
  EXPECT_EQ(calls->count, 1);  // stopping tells nobody: the UI that dropped the handle knows
}

TEST(SilentClock, ReportsItselfAsTheOutput) {
  PlaybackHandle handle = start_silent_playback(session_at(44100));
  const OutputStatus status = handle.status();
  EXPECT_EQ(status.device, kSilentDeviceName);
  EXPECT_TRUE(status.silent);
  EXPECT_EQ(status.sample_rate, 44100u);
  EXPECT_EQ(status.buffer_frames, std::nullopt);
  EXPECT_EQ(handle.channels(), 0);
}

TEST(SilentClock, MovesThePositionWhilePlayingAndEndsWithTheHandle) {
  std::weak_ptr<const tssn::Session> watched;
  {
    auto session = session_at(48000);
    watched = session;
    PlaybackHandle handle = start_silent_playback(session);
    session.reset();
    play_from(handle, 1000, std::nullopt, false, 0, 0);
    ASSERT_TRUE(wait_for([&] { return handle.transport().position.load() > 2000; }));
    EXPECT_GT(handle.health().renders.load(), 0u);
  }
  // The clock thread lets go of its snapshot within a pass or two of the drop.
  EXPECT_TRUE(wait_for([&] { return watched.expired(); }));
}

TEST(SilentClock, CarriesTheFractionOfAFrameToTheNextPass) {
  struct Case {
    double elapsed;
    double rate;
    double carry;
    std::uint64_t samples;
    double carried;
  };
  const Case cases[] = {
      {0.010, 48000, 0.0, 960, 0.0},       // exactly 480 frames
      {0.1, 48000, 0.0, 4096, 0.0},         // a late pass is cut to 2048 frames; no time is owed
      {0.0, 0.0, 0.0, 0, 0.0},              // a rate of 0 asks for nothing
      {0.00001, 44100, 0.0, 0, 0.441},      // less than a frame: all of it carries
      {0.00001, 44100, 0.6, 2, 0.041},      // the carry completes a frame
  };
  for (const Case& c : cases) {
    const ClockPass pass = silent_clock_pass(c.elapsed, c.rate, c.carry);
    EXPECT_EQ(pass.samples, c.samples) << c.elapsed << " " << c.rate;
    EXPECT_NEAR(pass.carry, c.carried, 1e-9) << c.elapsed << " " << c.rate;
  }
  // 10.5 ms passes at 44100 Hz: 463.05 frames each; after 20 passes the clock has advanced 9261
  // frames, not 20 x 463.
  double carry = 0.0;
  std::uint64_t frames = 0;
  for (int i = 0; i < 20; ++i) {
    const ClockPass pass = silent_clock_pass(0.0105, 44100, carry);
    frames += pass.samples / 2;
    carry = pass.carry;
  }
  EXPECT_EQ(frames, 9261u);
}

TEST(StartPlayback, PlaysThroughTheConfiguredDevice) {
  ASSERT_FALSE(audio_io::testing::alsa_test_config().folder.empty());
  log::CaptureLogger* logger = log::capture_logger();
  ASSERT_NE(logger, nullptr);
  AudioConfig config;
  config.output = "Quiet Out";
  config.buffer_size = 256;
  PlaybackHandle handle = start_playback(session_at(48000), config);
  EXPECT_FALSE(handle.silent());
  EXPECT_EQ(handle.device_name(), "Quiet Out");
  EXPECT_EQ(handle.channels(), 2);
  EXPECT_EQ(handle.sample_rate(), 48000u);
  EXPECT_EQ(handle.buffer_size(), 256u);
  EXPECT_EQ(handle.runs_at(), 256u);
  ASSERT_TRUE(wait_for([&] { return handle.health().callbacks.load() >= 4; }));
  bool logged = false;
  for (const auto& r : logger->records())
    logged |= r.message == "audio device: Quiet Out @ 48000 Hz, 2 ch, f32, buffer 256 (runs at 256)";
  EXPECT_TRUE(logged);
  play_from(handle, 0, 4096, false, 0, 0);
  // The unpaced null device plays up to the stop point at once; the transport stops itself there.
  ASSERT_TRUE(wait_for([&] { return handle.transport().position.load() == 4096 && !handle.transport().playing.load(); }));
}

TEST(StartPlayback, AStoredNameIsNeverOpenedAsAPcm) {
  const auto& alsa = audio_io::testing::alsa_test_config();
  // An ALSA PCM text that, opened, would write a file. The stored name matches no listed device,
  // so the default device plays and no file appears.
  const std::filesystem::path target = alsa.folder / "written-by-name.raw";
  AudioConfig config;
  config.output = "file:'" + target.string() + "',raw";
  PlaybackHandle handle = start_playback(session_at(48000), config);
  EXPECT_FALSE(handle.silent());
  EXPECT_EQ(handle.device_name(), "Silent Default");
  ASSERT_TRUE(wait_for([&] { return handle.health().callbacks.load() >= 2; }));
  EXPECT_FALSE(std::filesystem::exists(target));
}

TEST(StartPlayback, FallsBackToTheClockWhenTheDeviceCannotBeUsed) {
  audio_io::testing::alsa_test_config();
  log::CaptureLogger* logger = log::capture_logger();
  AudioConfig config;
  config.output = "Broken Card";
  PlaybackHandle handle = start_playback(session_at(44100), config);
  EXPECT_TRUE(handle.silent());
  EXPECT_EQ(handle.device_name(), kSilentDeviceName);
  EXPECT_EQ(handle.sample_rate(), 44100u);
  bool warned = false;
  for (const auto& r : logger->records())
    warned |= r.target == "tessaphon_playback" && r.message.starts_with("no audio output: ") &&
              r.message.ends_with("; using a silent clock");
  EXPECT_TRUE(warned);
  play_from(handle, 0, std::nullopt, false, 0, 0);
  ASSERT_TRUE(wait_for([&] { return handle.transport().position.load() > 0; }));
}

}  // namespace
}  // namespace tessaphon::playback

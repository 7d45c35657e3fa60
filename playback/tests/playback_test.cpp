#include "tessaphon/playback/playback.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

using namespace std::chrono_literals;
using namespace tessaphon;

struct Calls {
  std::mutex mutex;
  std::condition_variable changed;
  int count = 0;
  std::thread::id from;
};

TEST(Playback, TellsFromTheAudioSideWhenTheClockRunsAndThenStaysQuiet) {
  auto calls = std::make_shared<Calls>();
  {
    playback::PlaybackHandle handle = playback::start_playback(nullptr, {}, [calls] {
      std::lock_guard lock(calls->mutex);
      ++calls->count;
      calls->from = std::this_thread::get_id();
      calls->changed.notify_all();
    });
    EXPECT_TRUE(handle.silent());
    std::unique_lock lock(calls->mutex);
    ASSERT_TRUE(calls->changed.wait_for(lock, 10s, [&] { return calls->count > 0; }));
    EXPECT_NE(calls->from, std::this_thread::get_id());
    // Nothing changes while the clock only waits.
    EXPECT_FALSE(calls->changed.wait_for(lock, 200ms, [&] { return calls->count > 1; }));
  }
  std::lock_guard lock(calls->mutex);
  EXPECT_EQ(calls->count, 1);  // stopping tells nobody: the UI that dropped the handle knows
}

TEST(Playback, StartsWithoutAnyoneToTell) {
  playback::PlaybackHandle handle = playback::start_playback(nullptr, {});
  EXPECT_TRUE(handle.silent());
  EXPECT_EQ(handle.output(), nullptr);
}

}  // namespace

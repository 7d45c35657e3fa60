// The windowing layer's queue as the loop waits on it: a wake-up posted from another thread ends
// the wait at once, however long the wait was meant to be, and is no input.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "sdl_events.hpp"
#include "tessaphon/platform_window/video.hpp"

namespace {

using namespace std::chrono_literals;
using namespace tessaphon::gui;
namespace pw = tessaphon::platform_window;

TEST(SdlEvents, APostFromAnotherThreadEndsALongWaitAndIsNoInput) {
  if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "needs an X display (xvfb-run)";
  auto video = pw::Video::init({.force_x11 = true});
  ASSERT_TRUE(video.has_value()) << video.error();
  SdlEvents events(0);
  RawInput input;
  (void)events.collect(input, 0, 1.0f);  // whatever the start-up queued

  const auto post = events.poster();
  for (int round = 0; round < 3; ++round) {
    std::jthread poster([&post] {
      std::this_thread::sleep_for(50ms);
      post();
    });
    const auto start = std::chrono::steady_clock::now();
    const Collected got = events.collect(input, 60'000, 1.0f);
    const auto waited = std::chrono::steady_clock::now() - start;
    // Far below the minute asked for: only the post can have ended the wait so soon.
    EXPECT_LT(waited, 20s) << round;
    EXPECT_FALSE(got.input) << round;
    EXPECT_TRUE(input.events.empty()) << round;
  }
}

}  // namespace

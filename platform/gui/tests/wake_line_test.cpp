// Wake-ups from other threads: what reaches the loop, how often its queue is posted to, and
// handles that outlive the loop and the context.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include "context_state.hpp"
#include "tessaphon/gui/context.hpp"
#include "wake_line.hpp"

namespace {

using namespace std::chrono_literals;
using namespace tessaphon::gui;

TEST(WakeLine, ManyWakesPostOnceUntilTheLoopTakesThem) {
  WakeLine line;
  int posts = 0;
  wake_line_attach(line, [&posts] { ++posts; });
  Waker waker(std::shared_ptr<WakeLine>(&line, [](WakeLine*) {}));
  for (int i = 0; i < 1000; ++i) waker.wake();
  EXPECT_EQ(posts, 1);
  EXPECT_TRUE(wake_line_take(line).now);
  EXPECT_FALSE(wake_line_take(line).now);
  waker.wake();
  EXPECT_EQ(posts, 2);
}

TEST(WakeLine, WakesFromManyThreadsAllReachTheLoop) {
  WakeLine line;
  std::atomic<int> posts{0};
  wake_line_attach(line, [&posts] { ++posts; });
  auto shared = std::shared_ptr<WakeLine>(&line, [](WakeLine*) {});
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([shared] {
      const Waker waker(shared);
      for (int i = 0; i < 500; ++i) waker.wake();
    });
  }
  for (auto& thread : threads) thread.join();
  // One event in the loop's queue stands for all of them, and the request is there to take.
  EXPECT_EQ(posts.load(), 1);
  EXPECT_TRUE(wake_line_take(line).now);
}

TEST(WakeLine, AWakeBeforeTheLoopWaitsIsKeptAndOneAfterItEndedPostsNothing) {
  WakeLine line;
  Waker waker(std::shared_ptr<WakeLine>(&line, [](WakeLine*) {}));
  waker.wake();  // no loop yet
  int posts = 0;
  wake_line_attach(line, [&posts] { ++posts; });
  EXPECT_TRUE(wake_line_take(line).now);
  wake_line_attach(line, nullptr);
  waker.wake();
  EXPECT_EQ(posts, 0);
}

TEST(WakeLine, DelayedRepaintsKeepTheEarliestTime) {
  WakeLine line;
  const auto t0 = std::chrono::steady_clock::now();
  wake_line_request(line, t0 + 2s);
  wake_line_request(line, t0 + 500ms);
  wake_line_request(line, t0 + 1s);
  const WakeRequests asked = wake_line_take(line);
  EXPECT_FALSE(asked.now);
  EXPECT_EQ(asked.at, t0 + 500ms);
}

TEST(ContextWaker, OutlivesTheContextAndADefaultHandleWakesNothing) {
  Waker kept;
  kept.wake();
  {
    Context ctx;
    kept = ctx.waker();
    kept.wake();
    EXPECT_TRUE(wake_line_take(ContextAccess::wake_line(ctx)).now);
  }
  kept.wake();  // the context is gone; the handle still holds its line
}

TEST(ContextWaker, RepaintDelaysAreClampedIntoTheFuture) {
  struct Case {
    const char* what;
    std::chrono::nanoseconds delay;
    std::chrono::nanoseconds least;
    std::chrono::nanoseconds most;
  };
  const Case cases[] = {
      {"negative", -3s, 0s, 1s},
      {"half a second", 500ms, 500ms, 2s},
      {"beyond a day", std::chrono::nanoseconds::max(), 24h, 24h + 1min},
  };
  for (const auto& c : cases) {
    Context ctx;
    const auto before = std::chrono::steady_clock::now();
    ctx.request_repaint_after(c.delay);
    const WakeRequests asked = wake_line_take(ContextAccess::wake_line(ctx));
    ASSERT_TRUE(asked.at.has_value()) << c.what;
    EXPECT_FALSE(asked.now) << c.what;
    EXPECT_GE(*asked.at - before, c.least) << c.what;
    EXPECT_LE(*asked.at - before, c.most) << c.what;
  }
}

}  // namespace

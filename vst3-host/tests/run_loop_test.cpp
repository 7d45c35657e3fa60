#include "run_loop.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <functional>

namespace tessaphon::vst3_host {
namespace {

using namespace std::chrono_literals;

// A handler that counts its calls and its references.
class CountingHandler final : public abi::ITimerHandler, public abi::IEventHandler {
 public:
  abi::tresult queryInterface(const char*, void** obj) override {
    *obj = nullptr;
    return abi::kNoInterface;
  }
  abi::uint32 addRef() override { return ++refs; }
  abi::uint32 release() override { return --refs; }
  void onTimer() override {
    ++timer_calls;
    if (on_call) on_call();
  }
  void onFDIsSet(int) override {
    ++fd_calls;
    if (on_call) on_call();
  }
  std::atomic<abi::uint32> refs{1};
  int timer_calls = 0;
  int fd_calls = 0;
  std::function<void()> on_call;
};

ComPtr<abi::ITimerHandler> timer_ref(CountingHandler& h) { return ComPtr<abi::ITimerHandler>::share(&h); }
ComPtr<abi::IEventHandler> fd_ref(CountingHandler& h) { return ComPtr<abi::IEventHandler>::share(&h); }

struct Pipe {
  Pipe() { EXPECT_EQ(::pipe(fds), 0); }
  ~Pipe() {
    for (int fd : fds) {
      if (fd >= 0) ::close(fd);
    }
  }
  int fds[2] = {-1, -1};
};

TEST(Vst3RunLoop, TimersFireOncePerPumpWhenDue) {
  RunLoopState loop;
  CountingHandler fast;
  CountingHandler slow;
  const MonotonicTime t0 = std::chrono::steady_clock::now();
  ASSERT_EQ(loop.register_timer(timer_ref(fast), 0, t0), abi::kResultOk);
  ASSERT_EQ(loop.register_timer(timer_ref(slow), 10'000'000, t0), abi::kResultOk);
  loop.pump(t0 + 1ms);
  loop.pump(t0 + 2ms);
  EXPECT_EQ(fast.timer_calls, 2);
  loop.pump(t0 + 10s);  // long unserviced: fires once, then one interval after this pump
  EXPECT_EQ(fast.timer_calls, 3);
  loop.pump(t0 + 10s);
  EXPECT_EQ(fast.timer_calls, 3);
  loop.pump(t0 + 1h - 1ms);
  EXPECT_EQ(slow.timer_calls, 0);
  loop.pump(t0 + 1h);
  EXPECT_EQ(slow.timer_calls, 1);
  loop.clear();
  EXPECT_EQ(fast.refs, 1u);
  EXPECT_EQ(slow.refs, 1u);
}

TEST(Vst3RunLoop, DescriptorsAreServedWhenReadyOrHungUp) {
  RunLoopState loop;
  CountingHandler handler;
  Pipe readable;
  Pipe hung_up;
  ::close(hung_up.fds[1]);
  hung_up.fds[1] = -1;
  ASSERT_EQ(loop.register_event_handler(fd_ref(handler), readable.fds[0]), abi::kResultOk);
  loop.pump(std::chrono::steady_clock::now());
  EXPECT_EQ(handler.fd_calls, 0);
  ASSERT_EQ(::write(readable.fds[1], "x", 1), 1);
  ASSERT_EQ(loop.register_event_handler(fd_ref(handler), hung_up.fds[0]), abi::kResultOk);
  loop.pump(std::chrono::steady_clock::now());
  EXPECT_EQ(handler.fd_calls, 2);
  EXPECT_EQ(handler.refs, 3u);
  EXPECT_EQ(loop.unregister_event_handler(&handler), abi::kResultOk);  // both entries go
  EXPECT_EQ(handler.refs, 1u);
  EXPECT_EQ(loop.unregister_event_handler(&handler), abi::kInvalidArgument);
  EXPECT_EQ(loop.register_event_handler(fd_ref(handler), -1), abi::kInvalidArgument);
  EXPECT_EQ(handler.refs, 1u);
  EXPECT_EQ(loop.register_event_handler({}, 3), abi::kInvalidArgument);
}

TEST(Vst3RunLoop, AHandlerRemovedByAnEarlierCallbackIsNotCalled) {
  RunLoopState loop;
  CountingHandler first;
  CountingHandler second;
  Pipe a;
  Pipe b;
  ASSERT_EQ(::write(a.fds[1], "x", 1), 1);
  ASSERT_EQ(::write(b.fds[1], "x", 1), 1);
  loop.register_event_handler(fd_ref(first), a.fds[0]);
  loop.register_event_handler(fd_ref(second), b.fds[0]);
  first.on_call = [&] { loop.unregister_event_handler(&second); };
  loop.pump(std::chrono::steady_clock::now());
  EXPECT_EQ(first.fd_calls, 1);
  EXPECT_EQ(second.fd_calls, 0);
  EXPECT_EQ(second.refs, 1u);
  loop.clear();
}

TEST(Vst3RunLoop, HoldsAtMost256OfEachKind) {
  RunLoopState loop;
  CountingHandler handler;
  const MonotonicTime now = std::chrono::steady_clock::now();
  for (std::size_t i = 0; i < kMaxRunLoopEntries; ++i) ASSERT_EQ(loop.register_timer(timer_ref(handler), 5, now), abi::kResultOk);
  EXPECT_EQ(loop.register_timer(timer_ref(handler), 5, now), abi::kInvalidArgument);
  EXPECT_EQ(handler.refs, 1u + kMaxRunLoopEntries);
  EXPECT_EQ(loop.unregister_timer(&handler), abi::kResultOk);
  EXPECT_EQ(handler.refs, 1u);
}

}  // namespace
}  // namespace tessaphon::vst3_host

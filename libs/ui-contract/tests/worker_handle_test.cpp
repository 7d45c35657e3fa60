#include "tessaphon/ui_contract/worker_handle.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>

namespace tessaphon::ui {
namespace {

using Clock = std::chrono::steady_clock;
using Worker = WorkerHandle<int, std::string>;

TEST(WorkerHandle, AWorkerThatHeedsTheStopIsJoined) {
  auto ended = std::make_shared<std::atomic<bool>>(false);
  auto requests_seen = std::make_shared<std::atomic<int>>(0);
  {
    Worker worker([ended, requests_seen](Worker::State& state) {
      // Takes requests until the owner closes the channel.
      while (const auto request = state.requests.receive()) {
        requests_seen->fetch_add(*request);
        state.replies.send("done " + std::to_string(*request));
      }
      ended->store(true);
    });
    worker.state().shared.raised.store(true);
    ASSERT_TRUE(worker.state().requests.send(2));
    const auto [wait, reply] = worker.state().replies.receive_for(std::chrono::seconds(5));
    EXPECT_EQ(reply, "done 2");
    worker.stop();
    EXPECT_TRUE(ended->load());  // joined: it had ended when the stop returned
    EXPECT_FALSE(worker.state().shared.raised.load());
    EXPECT_FALSE(worker.state().requests.send(3));
  }
  EXPECT_EQ(requests_seen->load(), 2);
}

TEST(WorkerHandle, AWorkerWaitingOnTheStopFlagIsWoken) {
  auto ended = std::make_shared<std::atomic<bool>>(false);
  {
    Worker worker([ended](Worker::State& state) {
      std::unique_lock lock(state.shared.mutex);
      state.shared.wake.wait(lock, [&] { return state.shared.stop; });
      ended->store(true);
    });
  }
  EXPECT_TRUE(ended->load());
}

TEST(WorkerHandle, AWorkerThatOutlivesTheStopIsDetached) {
  auto release = std::make_shared<std::atomic<bool>>(false);
  auto ended = std::make_shared<std::atomic<bool>>(false);
  const auto started = Clock::now();
  {
    Worker worker([release, ended](Worker::State&) {
      while (!release->load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
      ended->store(true);
    });
  }
  const auto waited = Clock::now() - started;
  EXPECT_FALSE(ended->load());  // the drop returned while the worker still ran
  EXPECT_GE(waited, kWorkerStopWait);
  EXPECT_LT(waited, std::chrono::seconds(2));  // about 100 ms; generous for a loaded machine
  release->store(true);
  for (int i = 0; i < 5000 && !ended->load(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_TRUE(ended->load());  // it ended on its own
}

TEST(WorkerHandle, AFailedWorkerIsJoinedAndItsFailureNotPassedOn) {
  auto threw = std::make_shared<std::atomic<bool>>(false);
  const auto started = Clock::now();
  {
    Worker worker([threw](Worker::State&) {
      threw->store(true);
      throw std::runtime_error("worker failed");
    });
    while (!threw->load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_LT(Clock::now() - started, std::chrono::seconds(2));
}

TEST(WorkerHandle, AHandleWithoutAWorkerStopsAtOnce) {
  Worker worker;
  worker.stop();
  EXPECT_TRUE(worker.state().requests.closed());
  std::lock_guard lock(worker.state().shared.mutex);
  EXPECT_TRUE(worker.state().shared.stop);
}

}  // namespace
}  // namespace tessaphon::ui

#pragma once
// A background worker owned by a UI-runtime object. Dropping the handle stops the worker without
// ever holding up the UI thread for more than about 100 ms: a worker that has not ended by then
// is detached and ends on its own; one that has ended, normally or by a failure, is joined.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "tessaphon/ui_contract/channel.hpp"

namespace tessaphon::ui {

inline constexpr std::chrono::milliseconds kWorkerStopWait{100};

// What the worker and its owner share.
struct WorkerShared {
  std::mutex mutex;
  bool stop = false;  // read under `mutex`
  std::condition_variable wake;
  std::atomic<bool> raised{false};  // set by the UI runtime from the UI thread
};

template <class Request, class Reply>
struct WorkerState {
  WorkerShared shared;
  Channel<Request> requests;
  Channel<Reply> replies;
  std::atomic<bool> finished{false};

  // For the worker: whether its owner has asked it to stop.
  bool stopping() {
    std::lock_guard lock(shared.mutex);
    return shared.stop;
  }
};

template <class Request, class Reply>
class WorkerHandle {
 public:
  using State = WorkerState<Request, Reply>;
  using Body = std::function<void(State&)>;

  // A handle whose worker never started.
  WorkerHandle() : state_(std::make_shared<State>()) {}

  // Starts `body` on a thread of its own. The body reads `requests`, sends on `replies` and
  // waits on `shared.wake` or `requests`; when it returns or throws, the reply channel closes.
  explicit WorkerHandle(Body body) : state_(std::make_shared<State>()) {
    thread_.emplace([state = state_, body = std::move(body)] {
      try {
        body(*state);
      } catch (...) {
        // A failed worker ends like one that returned; its failure is not passed on.
      }
      // Finished before the close, so a stop woken by the close finds the thread ready to join.
      state->finished.store(true);
      state->replies.close();
    });
  }

  WorkerHandle(const WorkerHandle&) = delete;
  WorkerHandle& operator=(const WorkerHandle&) = delete;
  ~WorkerHandle() { stop(); }

  State& state() { return *state_; }

  void stop() {
    WorkerShared& shared = state_->shared;
    shared.raised.store(false);
    {
      std::lock_guard lock(shared.mutex);
      shared.stop = true;
    }
    shared.wake.notify_all();
    state_->requests.close();
    if (!thread_) return;
    std::thread thread = std::move(*thread_);
    thread_.reset();
    (void)state_->replies.receive_for(kWorkerStopWait);
    if (state_->finished.load()) {
      thread.join();
    } else {
      thread.detach();
    }
  }

 private:
  std::shared_ptr<State> state_;  // shared with the thread, which may outlive the handle
  std::optional<std::thread> thread_;
};

}  // namespace tessaphon::ui

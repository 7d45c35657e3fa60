#pragma once
// A queue of messages between two threads that either end can close. Closing wakes every
// waiting receiver, which then sees the channel closed once the queued messages are taken.
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <utility>

namespace tessaphon::ui {

template <class T>
class Channel {
 public:
  // False when the channel is closed; the message is dropped.
  bool send(T message) {
    {
      std::lock_guard lock(mutex_);
      if (closed_) return false;
      queue_.push_back(std::move(message));
    }
    ready_.notify_one();
    return true;
  }

  // True when this call closed the channel, false when it was closed already.
  bool close() {
    {
      std::lock_guard lock(mutex_);
      if (closed_) return false;
      closed_ = true;
    }
    ready_.notify_all();
    return true;
  }

  bool closed() const {
    std::lock_guard lock(mutex_);
    return closed_;
  }

  // The next message; none once the channel is closed and empty.
  std::optional<T> receive() {
    std::unique_lock lock(mutex_);
    ready_.wait(lock, [&] { return !queue_.empty() || closed_; });
    return take(lock);
  }

  enum class Wait { Message, Closed, TimedOut };

  // Waits at most `timeout` for a message or for the channel to close.
  template <class Rep, class Period>
  std::pair<Wait, std::optional<T>> receive_for(std::chrono::duration<Rep, Period> timeout) {
    std::unique_lock lock(mutex_);
    if (!ready_.wait_for(lock, timeout, [&] { return !queue_.empty() || closed_; })) return {Wait::TimedOut, std::nullopt};
    auto message = take(lock);
    return {message ? Wait::Message : Wait::Closed, std::move(message)};
  }

 private:
  std::optional<T> take(std::unique_lock<std::mutex>&) {
    if (queue_.empty()) return std::nullopt;
    T message = std::move(queue_.front());
    queue_.pop_front();
    return message;
  }

  mutable std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<T> queue_;
  bool closed_ = false;
};

}  // namespace tessaphon::ui

#include "run_loop.hpp"

#include <poll.h>

#include <algorithm>

#include "tessaphon/log/log.hpp"

namespace tessaphon::vst3_host {

namespace {
constexpr std::string_view kRunLoopTarget = "tessaphon_vst3_host::ffi::run_loop";
constexpr short kReadyEvents = POLLIN | POLLERR | POLLHUP;
}  // namespace

abi::tresult RunLoopState::register_event_handler(ComPtr<abi::IEventHandler> handler, int fd) {
  if (!handler) return abi::kInvalidArgument;
  {
    std::lock_guard guard(lock_);
    if (fd >= 0 && fds_.size() < kMaxRunLoopEntries) {
      fds_.push_back({std::move(handler), fd});
      log::debug(kRunLoopTarget, "vst3: run loop: watching fd {}", fd);
      return abi::kResultOk;
    }
  }
  return abi::kInvalidArgument;  // the handler's reference goes as `handler` does, outside the lock
}

abi::tresult RunLoopState::register_timer(ComPtr<abi::ITimerHandler> handler, std::uint64_t milliseconds,
                                          MonotonicTime now) {
  if (!handler) return abi::kInvalidArgument;
  const std::uint64_t interval = std::clamp<std::uint64_t>(milliseconds, 1, kMaxTimerMilliseconds);
  {
    std::lock_guard guard(lock_);
    if (timers_.size() < kMaxRunLoopEntries) {
      const std::chrono::milliseconds every(interval);
      timers_.push_back({std::move(handler), every, now + every});
      log::debug(kRunLoopTarget, "vst3: run loop: timer every {} ms", interval);
      return abi::kResultOk;
    }
  }
  return abi::kInvalidArgument;
}

abi::tresult RunLoopState::unregister_event_handler(abi::IEventHandler* handler) {
  if (handler == nullptr) return abi::kInvalidArgument;
  std::vector<FdEntry> removed;
  {
    std::lock_guard guard(lock_);
    auto keep = std::stable_partition(fds_.begin(), fds_.end(),
                                      [&](const FdEntry& e) { return e.handler.get() != handler; });
    std::move(keep, fds_.end(), std::back_inserter(removed));
    fds_.erase(keep, fds_.end());
  }
  return removed.empty() ? abi::kInvalidArgument : abi::kResultOk;
}

abi::tresult RunLoopState::unregister_timer(abi::ITimerHandler* handler) {
  if (handler == nullptr) return abi::kInvalidArgument;
  std::vector<TimerEntry> removed;
  {
    std::lock_guard guard(lock_);
    auto keep = std::stable_partition(timers_.begin(), timers_.end(),
                                      [&](const TimerEntry& e) { return e.handler.get() != handler; });
    std::move(keep, timers_.end(), std::back_inserter(removed));
    timers_.erase(keep, timers_.end());
  }
  return removed.empty() ? abi::kInvalidArgument : abi::kResultOk;
}

bool RunLoopState::fd_registered(abi::IEventHandler* handler, int fd) {
  std::lock_guard guard(lock_);
  return std::any_of(fds_.begin(), fds_.end(), [&](const FdEntry& e) { return e.handler.get() == handler && e.fd == fd; });
}

bool RunLoopState::timer_registered(abi::ITimerHandler* handler) {
  std::lock_guard guard(lock_);
  return std::any_of(timers_.begin(), timers_.end(), [&](const TimerEntry& e) { return e.handler.get() == handler; });
}

void RunLoopState::pump(MonotonicTime now) {
  std::vector<FdEntry> watched;
  std::vector<ComPtr<abi::ITimerHandler>> due;
  {
    std::lock_guard guard(lock_);
    watched = fds_;
    for (TimerEntry& timer : timers_) {
      if (timer.next_due <= now) {
        timer.next_due = now + timer.interval;
        due.push_back(timer.handler);
      }
    }
  }
  std::vector<FdEntry> ready;
  if (!watched.empty()) {
    std::vector<pollfd> polls;
    polls.reserve(watched.size());
    for (const FdEntry& e : watched) polls.push_back({e.fd, POLLIN, 0});
    if (::poll(polls.data(), polls.size(), 0) > 0) {
      for (std::size_t i = 0; i < polls.size(); ++i) {
        if ((polls[i].revents & kReadyEvents) != 0) ready.push_back(watched[i]);
      }
    }
  }
  for (const FdEntry& e : ready) {
    if (fd_registered(e.handler.get(), e.fd)) e.handler->onFDIsSet(e.fd);
  }
  for (const auto& handler : due) {
    if (timer_registered(handler.get())) handler->onTimer();
  }
}

void RunLoopState::clear() {
  std::vector<FdEntry> fds;
  std::vector<TimerEntry> timers;
  {
    std::lock_guard guard(lock_);
    fds.swap(fds_);
    timers.swap(timers_);
  }
  fds.clear();
  timers.clear();
}

std::size_t RunLoopState::event_handler_count() {
  std::lock_guard guard(lock_);
  return fds_.size();
}

std::size_t RunLoopState::timer_count() {
  std::lock_guard guard(lock_);
  return timers_.size();
}

}  // namespace tessaphon::vst3_host

#include "run_loop.hpp"

#include <poll.h>

#include <algorithm>

#include "editor.hpp"
#include "tessaphon/editor_window/main_thread.hpp"
#include "tessaphon/log/log.hpp"

namespace tessaphon::clap_host {

namespace {

constexpr std::string_view kRunLoopTarget = "tessaphon_clap_host::ffi::run_loop";
constexpr std::int64_t kNanosPerSecond = 1'000'000'000;

struct Moment {
  std::int64_t seconds = 0;
  std::uint32_t nanoseconds = 0;
};

Moment moment_of(std::chrono::nanoseconds time) {
  const std::int64_t ns = time.count();
  return {ns / kNanosPerSecond, static_cast<std::uint32_t>(ns % kNanosPerSecond)};
}

Moment add_period(Moment at, const TimerEntry& timer) {
  std::int64_t seconds = at.seconds + static_cast<std::int64_t>(timer.period_seconds);
  std::uint64_t ns = std::uint64_t{at.nanoseconds} + timer.period_nanoseconds;
  if (ns >= kNanosPerSecond) {
    ns -= kNanosPerSecond;
    ++seconds;
  }
  return {seconds, static_cast<std::uint32_t>(ns)};
}

bool is_due(const TimerEntry& timer, Moment now) {
  return timer.deadline_seconds < now.seconds ||
         (timer.deadline_seconds == now.seconds && timer.deadline_nanoseconds <= now.nanoseconds);
}

bool fd_registered(ClapHostShared& host, std::int32_t fd) {
  std::lock_guard guard(host.registration_lock);
  return std::any_of(host.fds.begin(), host.fds.end(), [&](const FdEntry& e) { return e.fd == fd; });
}

bool timer_registered(ClapHostShared& host, abi::Id id) {
  std::lock_guard guard(host.registration_lock);
  return std::any_of(host.timers.begin(), host.timers.end(), [&](const TimerEntry& e) { return e.id == id; });
}

void descriptor_pass(ClapMainThreadShared& shared) {
  ClapHostShared& host = *shared.host;
  std::vector<FdEntry> entries;
  {
    std::lock_guard guard(host.registration_lock);
    entries = host.fds;
  }
  if (entries.empty()) return;
  std::vector<pollfd> polled;
  for (const FdEntry& e : entries) {
    short events = 0;
    if ((e.flags & abi::kPosixFdRead) != 0) events |= POLLIN;
    if ((e.flags & abi::kPosixFdWrite) != 0) events |= POLLOUT;
    polled.push_back({e.fd, events, 0});
  }
  if (poll(polled.data(), polled.size(), 0) <= 0) return;
  std::vector<std::pair<std::int32_t, std::uint32_t>> ready;
  for (const pollfd& p : polled) {
    if ((p.revents & (POLLIN | POLLOUT | POLLERR | POLLHUP)) == 0) continue;
    std::uint32_t flags = 0;
    if ((p.revents & POLLIN) != 0) flags |= abi::kPosixFdRead;
    if ((p.revents & POLLOUT) != 0) flags |= abi::kPosixFdWrite;
    if ((p.revents & (POLLERR | POLLHUP)) != 0) flags |= abi::kPosixFdError;
    ready.emplace_back(p.fd, flags);
  }
  for (const auto& [fd, flags] : ready) {
    if (fd_registered(host, fd)) shared.fd_support->on_fd(shared.plugin, fd, flags);
  }
}

void timer_pass(ClapMainThreadShared& shared) {
  ClapHostShared& host = *shared.host;
  const Moment now = moment_of(host.clock());
  std::vector<abi::Id> due;
  {
    std::lock_guard guard(host.registration_lock);
    for (TimerEntry& timer : host.timers) {
      if (!is_due(timer, now)) continue;
      const Moment next = add_period(now, timer);
      timer.deadline_seconds = next.seconds;
      timer.deadline_nanoseconds = next.nanoseconds;
      due.push_back(timer.id);
    }
  }
  for (const abi::Id id : due) {
    if (timer_registered(host, id)) shared.timer_support->on_timer(shared.plugin, id);
  }
}

}  // namespace

std::chrono::nanoseconds system_monotonic_clock() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch());
}

bool register_timer(ClapHostShared& host, std::uint32_t period_ms, abi::Id& timer_id) {
  std::lock_guard guard(host.registration_lock);
  if (host.timers.size() >= kMaxTimers) return false;
  if (host.next_timer_id > kLastTimerId) return false;
  const abi::Id id = host.next_timer_id++;
  const std::uint32_t period = period_ms == 0 ? 1 : std::min(period_ms, kMaxTimerPeriodMs);
  TimerEntry entry;
  entry.period_seconds = period / 1000;
  entry.period_nanoseconds = (period % 1000) * 1'000'000u;
  entry.id = id;
  const Moment first = add_period(moment_of(host.clock()), entry);
  entry.deadline_seconds = first.seconds;
  entry.deadline_nanoseconds = first.nanoseconds;
  host.timers.push_back(entry);
  log::debug(kRunLoopTarget, "clap: run loop: timer {} every {} ms", id, period);
  timer_id = id;
  return true;
}

bool unregister_timer(ClapHostShared& host, abi::Id timer_id) {
  std::lock_guard guard(host.registration_lock);
  return std::erase_if(host.timers, [&](const TimerEntry& e) { return e.id == timer_id; }) > 0;
}

bool register_fd(ClapHostShared& host, std::int32_t fd, std::uint32_t flags) {
  std::lock_guard guard(host.registration_lock);
  if (fd < 0 || host.fds.size() >= kMaxFds) return false;
  if (std::any_of(host.fds.begin(), host.fds.end(), [&](const FdEntry& e) { return e.fd == fd; })) return false;
  host.fds.push_back({fd, flags});
  log::debug(kRunLoopTarget, "clap: run loop: watching fd {}", fd);
  return true;
}

bool modify_fd(ClapHostShared& host, std::int32_t fd, std::uint32_t flags) {
  std::lock_guard guard(host.registration_lock);
  for (FdEntry& e : host.fds) {
    if (e.fd == fd) {
      e.flags = flags;
      return true;
    }
  }
  return false;
}

bool unregister_fd(ClapHostShared& host, std::int32_t fd) {
  std::lock_guard guard(host.registration_lock);
  return std::erase_if(host.fds, [&](const FdEntry& e) { return e.fd == fd; }) > 0;
}

std::vector<ReportedChange> pump_main_thread(ClapMainThreadShared& shared) {
  if (!editor_window::is_main_thread()) return {};
  {
    std::lock_guard guard(shared.lock);
    if (!shared.alive) return {};
    if (shared.host->callback_requested.exchange(0) != 0 && shared.plugin->on_main_thread != nullptr)
      shared.plugin->on_main_thread(shared.plugin);
    if (shared.fd_support != nullptr && shared.fd_support->on_fd != nullptr) descriptor_pass(shared);
    if (shared.timer_support != nullptr && shared.timer_support->on_timer != nullptr) timer_pass(shared);
    if (shared.gui_created) editor_pass(shared);
  }
  ClapHostShared& host = *shared.host;
  std::lock_guard guard(host.queue_lock);
  std::vector<ReportedChange> changes(host.reported.begin(), host.reported.end());
  host.reported.clear();
  return changes;
}

}  // namespace tessaphon::clap_host

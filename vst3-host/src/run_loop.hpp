#pragma once
// The run loop an open editor's plug-in registers its file descriptors and timers with. It never
// waits: each pump polls with a zero timeout and fires the timers that are due, so its resolution
// is one UI frame.
#include <chrono>
#include <mutex>
#include <vector>

#include "com_ptr.hpp"
#include "tessaphon/plugin_abi/vst3/editor.hpp"

namespace tessaphon::vst3_host {

namespace abi = plugin_abi::vst3;

inline constexpr std::size_t kMaxRunLoopEntries = 256;
inline constexpr std::uint64_t kMaxTimerMilliseconds = 3'600'000;

using MonotonicTime = std::chrono::steady_clock::time_point;

class RunLoopState {
 public:
  // Each takes over one reference to the handler, released again when refused.
  abi::tresult register_event_handler(ComPtr<abi::IEventHandler> handler, int fd);
  abi::tresult register_timer(ComPtr<abi::ITimerHandler> handler, std::uint64_t milliseconds, MonotonicTime now);
  // Every entry of the handler goes; kInvalidArgument when it had none.
  abi::tresult unregister_event_handler(abi::IEventHandler* handler);
  abi::tresult unregister_timer(abi::ITimerHandler* handler);

  // Serves ready descriptors, then due timers; never holds the lock while calling the plug-in.
  void pump(MonotonicTime now);
  // Releases every handler.
  void clear();

  std::size_t event_handler_count();
  std::size_t timer_count();

 private:
  struct FdEntry {
    ComPtr<abi::IEventHandler> handler;
    int fd = -1;
  };
  struct TimerEntry {
    ComPtr<abi::ITimerHandler> handler;
    std::chrono::milliseconds interval{1};
    MonotonicTime next_due;
  };
  bool fd_registered(abi::IEventHandler* handler, int fd);
  bool timer_registered(abi::ITimerHandler* handler);

  std::mutex lock_;
  std::vector<FdEntry> fds_;
  std::vector<TimerEntry> timers_;
};

}  // namespace tessaphon::vst3_host

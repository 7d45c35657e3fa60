#pragma once
// The context's reader-writer lock. Its holders keep it for a few reads or writes only, never
// across a callback, so an uncontended lock must cost next to nothing: a pass takes it tens of
// thousands of times. Waiters spin briefly, then yield the processor.
#include <atomic>
#include <cstdint>
#include <thread>

namespace tessaphon::gui {

class RwLock {
 public:
  void lock() {
    for (int spins = 0;; ++spins) {
      std::uint32_t free = 0;
      if (state_.compare_exchange_weak(free, kWriter, std::memory_order_acquire,
                                       std::memory_order_relaxed))
        return;
      pause(spins);
    }
  }
  bool try_lock() {
    std::uint32_t free = 0;
    return state_.compare_exchange_strong(free, kWriter, std::memory_order_acquire,
                                          std::memory_order_relaxed);
  }
  void unlock() { state_.store(0, std::memory_order_release); }

  void lock_shared() {
    for (int spins = 0;; ++spins) {
      std::uint32_t seen = state_.load(std::memory_order_relaxed);
      if ((seen & kWriter) == 0 &&
          state_.compare_exchange_weak(seen, seen + 1, std::memory_order_acquire,
                                       std::memory_order_relaxed))
        return;
      pause(spins);
    }
  }
  void unlock_shared() { state_.fetch_sub(1, std::memory_order_release); }

 private:
  static constexpr std::uint32_t kWriter = 0x80000000u;
  static void pause(int spins) {
    if (spins >= 64) std::this_thread::yield();
  }
  std::atomic<std::uint32_t> state_{0};
};

}  // namespace tessaphon::gui

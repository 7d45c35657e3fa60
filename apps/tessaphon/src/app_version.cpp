#include "app_version.hpp"

#include <atomic>

#include "launch_args.hpp"

namespace tessaphon::app {

namespace {
// Holds a pointer to text with static lifetime; only the first store wins.
std::atomic<const std::string_view*> g_version{nullptr};
}  // namespace

void set_app_version(std::string_view version) {
  static std::string_view stored;
  static std::atomic_flag taken = ATOMIC_FLAG_INIT;
  if (taken.test_and_set()) return;
  stored = version;
  g_version.store(&stored, std::memory_order_release);
}

std::string_view app_version() {
  const std::string_view* v = g_version.load(std::memory_order_acquire);
  return v != nullptr ? *v : package_version;
}

}  // namespace tessaphon::app

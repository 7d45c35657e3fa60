#include "tessaphon/behavior/dock/workspace.hpp"

#include <atomic>

namespace tessaphon::behavior::dock {

std::uint64_t draw_workspace_instance_id() {
  // The one cell shared between threads: every workspace, wherever created, draws from it.
  static std::atomic<std::uint64_t> workspace_instance_counter{0};
  return workspace_instance_counter.fetch_add(1, std::memory_order_relaxed) + 1;
}

}  // namespace tessaphon::behavior::dock

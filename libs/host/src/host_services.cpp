#include "tessaphon/host/host_services.hpp"

#include <system_error>
#include <thread>

#include "tessaphon/base/thread_name.hpp"

namespace tessaphon::host {

std::string PlainTextSource::pick_text(std::string, std::string second) { return second; }

std::optional<std::string> PlainTextSource::maybe_text() { return std::nullopt; }

void ThreadSpawner::spawn_task(std::string name, std::move_only_function<void()> task) {
  try {
    std::thread([name = std::move(name), task = std::move(task)]() mutable {
      base::set_current_thread_name(name);
      task();
    }).detach();
  } catch (const std::system_error&) {
    // No thread could be started: the task is dropped, as promised.
  }
}

}  // namespace tessaphon::host

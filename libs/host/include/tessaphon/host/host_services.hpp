#pragma once
#include <functional>
#include <optional>
#include <string>

namespace tessaphon::host {

// A source of texts that a host may offer the UI runtime.
class TextSource {
 public:
  virtual ~TextSource() = default;
  virtual std::string pick_text(std::string first, std::string second) = 0;
  virtual std::optional<std::string> maybe_text() = 0;
};

// Answers with the second text it is given, and with nothing when asked for a text.
class PlainTextSource final : public TextSource {
 public:
  std::string pick_text(std::string first, std::string second) override;
  std::optional<std::string> maybe_text() override;
};

// Runs tasks away from the caller's thread.
class TaskSpawner {
 public:
  virtual ~TaskSpawner() = default;
  virtual void spawn_task(std::string name, std::move_only_function<void()> task) = 0;
};

// One detached thread per task, named after the task; nobody waits for it. When no thread can
// be started the task does not run.
class ThreadSpawner final : public TaskSpawner {
 public:
  void spawn_task(std::string name, std::move_only_function<void()> task) override;
};

}  // namespace tessaphon::host

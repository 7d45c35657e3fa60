#pragma once
// A logger that keeps records in memory, for tests that check what code logs. Only one logger can
// be installed per process, so every test of a process shares this one.
#include <mutex>
#include <string>
#include <vector>

#include "tessaphon/log/log.hpp"

namespace tessaphon::log {

struct CapturedRecord {
  Level level;
  std::string target;
  std::string message;
  friend bool operator==(const CapturedRecord&, const CapturedRecord&) = default;
};

class CaptureLogger final : public Logger {
 public:
  bool enabled(Level, std::string_view) const override { return true; }
  void log(const Record& record) override;
  void flush() override {}

  std::vector<CapturedRecord> records() const;
  void clear();

 private:
  mutable std::mutex mutex_;
  std::vector<CapturedRecord> records_;
};

// Installs the capture logger on first use, lets every level through and empties it; nullptr when
// another logger was installed first.
CaptureLogger* capture_logger();

}  // namespace tessaphon::log

#include "tessaphon/log/capture.hpp"

namespace tessaphon::log {

void CaptureLogger::log(const Record& record) {
  std::string message = fmt::vformat(record.format, record.args);
  std::lock_guard guard(mutex_);
  records_.push_back({record.level, std::string(record.target), std::move(message)});
}

std::vector<CapturedRecord> CaptureLogger::records() const {
  std::lock_guard guard(mutex_);
  return records_;
}

void CaptureLogger::clear() {
  std::lock_guard guard(mutex_);
  records_.clear();
}

CaptureLogger* capture_logger() {
  static CaptureLogger capture;
  static const bool installed = set_logger(&capture);
  if (!installed || logger() != &capture) return nullptr;
  set_max_level(LevelFilter::Trace);
  capture.clear();
  return &capture;
}

}  // namespace tessaphon::log

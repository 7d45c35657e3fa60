#include "core/failure_hook.hpp"

#include <execinfo.h>

#include <cstdlib>
#include <exception>
#include <mutex>
#include <string>

#include "tessaphon/log/log.hpp"

namespace tessaphon::engine {

namespace {

constexpr std::string_view kPanicLogTarget = "tessaphon_engine";

std::terminate_handler previous_handler = nullptr;

std::string backtrace_text() {
  void* frames[64];
  const int count = ::backtrace(frames, 64);
  std::string text;
  char** symbols = ::backtrace_symbols(frames, count);
  if (symbols == nullptr) return text;
  for (int i = 0; i < count; ++i) {
    if (i > 0) text += '\n';
    text += symbols[i];
  }
  std::free(symbols);
  return text;
}

std::string current_failure_text() {
  const std::exception_ptr failure = std::current_exception();
  if (!failure) return "terminate called without an active exception";
  try {
    std::rethrow_exception(failure);
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "unknown exception";
  }
}

void log_failure(std::string_view info) {
  if (!log::passes(log::Level::Error, log::max_level())) return;
  log::error(kPanicLogTarget, "panic: {}\n{}", info, backtrace_text());
}

[[noreturn]] void on_terminate() {
  log_failure(current_failure_text());
  if (previous_handler != nullptr) previous_handler();
  std::abort();
}

}  // namespace

void install_failure_hook() {
  static std::once_flag once;
  std::call_once(once, [] { previous_handler = std::set_terminate(on_terminate); });
}

void log_internal_failure(std::string_view info) { log_failure(info); }

}  // namespace tessaphon::engine

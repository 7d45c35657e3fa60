#pragma once
// Logging of internal failures: the process-wide hook for failures that abort a thread, and the
// record the command entry writes when it catches one.
#include <string_view>

namespace tessaphon::engine {

// Installs, once per process, a terminate hook that logs "panic: {info}\n{backtrace}" at error
// level under "tessaphon_engine" and then calls the hook that was installed before.
void install_failure_hook();

// The same record for a failure that the command entry caught and turned into a refusal.
void log_internal_failure(std::string_view info);

}  // namespace tessaphon::engine

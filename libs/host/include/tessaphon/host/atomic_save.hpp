#pragma once
#include <cstdint>
#include <expected>
#include <functional>
#include <string_view>

#include "tessaphon/host/file_ops.hpp"
#include "tessaphon/host/io_error.hpp"

namespace tessaphon::host {

// Pauses the calling thread; a save waits through it between rename attempts.
using Sleeper = std::function<void(std::uint64_t milliseconds)>;

// Sleeps for the whole time, continuing after an interruption.
void sleep_milliseconds(std::uint64_t milliseconds);

// Replaces the contents of `path` so that the file always holds either its old or its complete
// new contents: a temporary file beside the target is written, flushed, given the target's
// permissions (and group) and renamed over it. A symbolic link named by `path` is followed and
// kept. Only a rename refused for lack of permission is retried, `retries` times, pausing from
// min(`retry_delay_ms`, 200) ms and doubling up to 200 ms. Every error message is a sentence
// that quotes `path` as given and says when the existing file was left unchanged.
std::expected<void, IoError> save_atomically(bool default_permissions, FileOps& ops,
                                             std::uint64_t retry_delay_ms, std::uint32_t retries,
                                             std::string_view path, std::string_view contents,
                                             const Sleeper& sleep = sleep_milliseconds);

}  // namespace tessaphon::host

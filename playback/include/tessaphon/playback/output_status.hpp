#pragma once
// What the UI thread may learn about the audio output stream while it runs.
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace tessaphon::playback {

// Counters shared with the output stream's audio callback. The UI thread reads them with atomic
// loads, or takes and zeroes them with atomic exchanges.
struct OutputHealth {
  std::atomic<std::uint64_t> callbacks{0};
  std::atomic<std::uint64_t> xruns{0};
  std::atomic<std::uint64_t> late_callbacks{0};
  // The worst callback load seen, in thousandths.
  std::atomic<std::uint32_t> worst_load_milli{0};
};

// One reading of the counters.
struct HealthCounts {
  std::uint64_t callbacks = 0;
  std::uint64_t xruns = 0;
  std::uint64_t late_callbacks = 0;
  std::uint32_t worst_load_milli = 0;
  friend bool operator==(const HealthCounts&, const HealthCounts&) = default;
};

// Reads the counters; with `reset` each is set to zero in the same exchange that reads it.
HealthCounts read_health(OutputHealth& health, bool reset);

// The running output stream.
struct OutputStatus {
  std::string device;
  bool silent = false;  // the silent clock drives the transport
  std::uint32_t sample_rate = 0;
  std::optional<std::uint32_t> buffer_frames;  // none when the device reports no buffer size
  std::shared_ptr<OutputHealth> health = std::make_shared<OutputHealth>();
};

}  // namespace tessaphon::playback

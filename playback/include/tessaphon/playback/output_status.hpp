#pragma once
// What the UI thread may learn about the audio side while it runs: the health counters that the
// output callback (or the silent clock) keeps, and the status of the running output.
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace tessaphon::playback {

// One record per stream or silent clock. The audio side only raises the counters; a reader may take
// `callbacks`, `xruns`, `late_callbacks` and `worst_load` by exchanging each with 0.
struct AudioHealth {
  std::atomic<std::uint64_t> renders{0};
  std::atomic<std::uint64_t> xruns{0};
  std::atomic<std::uint64_t> late_callbacks{0};
  std::atomic<std::uint64_t> callbacks{0};
  std::atomic<std::uint32_t> worst_load{0};  // thousandths of the buffer's duration
  std::atomic<bool> render_failed{false};
  std::atomic<bool> stream_lost{false};
  std::atomic<bool> reported{false};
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
HealthCounts read_health(AudioHealth& health, bool reset);

// The running output as the status views show it; the silent clock has one too.
struct OutputStatus {
  std::string device;
  bool silent = false;  // the silent clock drives the transport
  std::uint32_t sample_rate = 0;
  std::optional<std::uint32_t> buffer_frames;  // none when the stream reports no running size
  std::shared_ptr<AudioHealth> health = std::make_shared<AudioHealth>();
};

}  // namespace tessaphon::playback

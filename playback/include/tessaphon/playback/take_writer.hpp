#pragma once
// Writing recorded input to 32-bit float WAV takes: one file per take until it reaches its size
// limit, then further part files; headers rewritten in place about once a second so that a crash
// leaves readable files; a live overview of each take for the Edit window.
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tessaphon/playback/capture_ring.hpp"

namespace tessaphon::playback {

// (first file path, n) -> the path of file n of a take.
using PartNaming = std::function<std::filesystem::path(const std::filesystem::path&, std::uint64_t)>;

// The overview of a take: per take channel, (minimum, maximum) of each run of 128 frames.
struct TakePeaks {
  std::mutex lock;
  std::vector<std::vector<std::pair<float, float>>> channels;
};

inline constexpr std::uint64_t kPeakBucketFrames = 128;
// The overview stops growing past this many frames.
inline constexpr std::uint64_t kPeakFrameLimit = std::uint64_t{1} << 29;

struct RecordedFile {
  std::uint64_t track = 0;
  std::filesystem::path path;
  friend bool operator==(const RecordedFile&, const RecordedFile&) = default;
};

struct RecordingResult {
  std::vector<RecordedFile> files;
  std::optional<std::string> error;
};

// Owns the open file of its current part.
class RecordingTake {
 public:
  RecordingTake(RecordingTake&&) noexcept;
  RecordingTake& operator=(RecordingTake&&) noexcept;
  ~RecordingTake();

  std::vector<std::uint64_t> channel_list;
  std::filesystem::path current_path;
  std::vector<std::filesystem::path> completed_paths;
  std::optional<std::string> error;
  PartNaming part_name;
  std::shared_ptr<TakePeaks> peaks;
  std::uint64_t track = 0;
  std::uint64_t frames_in_file = 0;
  std::uint64_t frames_in_completed = 0;
  std::uint64_t max_frames_per_file = 1;
  int fd = -1;
  std::uint32_t sample_rate = 0;

  RecordingTake() = default;
};

// Creates the first file (never over an existing one) and writes its header. On failure no file of
// this call is left behind.
std::expected<RecordingTake, std::string> create_take(std::vector<std::uint64_t> channel_list, std::uint64_t track,
                                                      const std::filesystem::path& first_path,
                                                      std::uint32_t sample_rate, PartNaming part_name,
                                                      std::uint64_t max_samples_per_file);

// Rewrites the current file's header for its frame count; a failure becomes the take's error when
// it has none.
void write_take_header(RecordingTake& take);

// Closes the take and removes its current file, for a start that did not go through.
void discard_take(RecordingTake& take);

// The writer thread's body: drains the ring every 10 ms until the recording flag falls, then
// finishes every file. An internal failure still finishes the files that hold frames.
RecordingResult write_recorded_takes(CaptureRing& ring, std::vector<RecordingTake> takes, std::uint64_t channels);

// One pass of the loop on what was drained: writes the whole frames of `pending` and keeps the
// incomplete rest there.
void write_take_block(std::vector<RecordingTake>& takes, std::vector<float>& pending, std::uint64_t channels);

// Final headers, the recorded files in order, empty last files removed.
RecordingResult finish_takes(std::vector<RecordingTake>& takes);

inline constexpr std::string_view kWriterInternalError = "the take writer hit an internal error (see the log)";

}  // namespace tessaphon::playback

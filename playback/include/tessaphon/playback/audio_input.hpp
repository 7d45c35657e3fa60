#pragma once
// The open audio input: its capture stream feeds the capture ring (for recording) and the input
// monitor (for listening through the mix); recordings start and stop on it.
#include <chrono>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <future>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tessaphon/audio_io/audio_io.hpp"
#include "tessaphon/playback/audio_config.hpp"
#include "tessaphon/playback/capture_ring.hpp"
#include "tessaphon/playback/input_monitor.hpp"
#include "tessaphon/playback/take_writer.hpp"

namespace tessaphon::playback {

struct TakeRequest {
  std::vector<std::uint64_t> channels;  // entry k: the device channel recorded as take channel k
  std::uint64_t track = 0;
  std::filesystem::path first_path;
};

enum class RecordNoticeKind : std::uint8_t { InputProblem, WriterError };
struct RecordNotice {
  RecordNoticeKind kind = RecordNoticeKind::InputProblem;
  std::string text;
  friend bool operator==(const RecordNotice&, const RecordNotice&) = default;
};

// What the capture callback owns: scratch for one chunk of 8192 frames, and the owed silence.
struct CaptureState {
  std::vector<float> scratch;
  std::shared_ptr<CaptureRing> ring;
  std::shared_ptr<InputMonitor> monitor;
  std::uint64_t chunk_samples = 0;
  std::uint64_t owed = 0;
};

CaptureState new_capture_state(std::shared_ptr<CaptureRing> ring, std::shared_ptr<InputMonitor> monitor,
                               std::uint64_t channels);

// The capture callbacks per sample format: 16-bit integers scaled by 2^-15, 32-bit by 2^-31.
void capture_chunk_f32(CaptureState& state, std::span<const float> samples);
void capture_chunk_i32(CaptureState& state, std::span<const std::int32_t> samples);
void capture_chunk_i16(CaptureState& state, std::span<const std::int16_t> samples);
void on_input_error(CaptureRing& ring, const audio_io::StreamError& error);

struct WriterSlot {
  std::thread thread;
  std::future<RecordingResult> result;
  std::vector<std::pair<std::uint64_t, std::shared_ptr<TakePeaks>>> peaks;
};

class AudioInput {
 public:
  AudioInput(AudioInput&& other) noexcept { *this = std::move(other); }
  AudioInput& operator=(AudioInput&&) noexcept;
  ~AudioInput();

  std::string device_name;
  std::unique_ptr<audio_io::Stream> stream;
  std::optional<WriterSlot> writer;
  std::uint64_t last_callbacks = 0;
  std::chrono::steady_clock::time_point last_change;
  std::shared_ptr<CaptureRing> ring;
  std::shared_ptr<InputMonitor> monitor;
  std::uint64_t channels = 1;
  std::uint32_t sample_rate = 0;

  AudioInput() = default;
};

std::expected<AudioInput, std::string> open_input_device(const AudioConfig& config);

// An input without a stream, fed by the caller through `capture_chunk_*` on its ring and monitor:
// for tools that record a file as if it came from a device.
AudioInput detached_audio_input(std::string device_name, std::uint64_t channels, std::uint32_t sample_rate);

std::expected<void, std::string> start_recording(AudioInput& input, std::vector<TakeRequest> requests,
                                                 PartNaming part_name, std::uint64_t max_samples_per_file);
RecordingResult stop_recording(AudioInput& input);
std::optional<RecordNotice> poll_input(AudioInput& input);

// The per-file limit the app shell passes: 2^30 samples, or input rate x 2^28 / session rate when
// the rates differ, whichever is smaller.
std::uint64_t max_samples_per_file(std::uint32_t input_rate, std::uint32_t session_rate);

}  // namespace tessaphon::playback

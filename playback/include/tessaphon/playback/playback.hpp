#pragma once
// Playback of the open session: start turns a session and the stored audio settings into a running
// audio side (a device stream, or the silent clock when no device is usable) and returns the handle
// through which the main thread steers it. Dropping the handle stops the stream or the clock.
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "tessaphon/audio_io/audio_io.hpp"
#include "tessaphon/playback/audio_config.hpp"
#include "tessaphon/playback/main_side.hpp"
#include "tessaphon/playback/output_status.hpp"
#include "tessaphon/playback/render_cycle.hpp"
#include "tessaphon/playback/transport.hpp"

namespace tessaphon::playback {

inline constexpr std::string_view kSilentDeviceName = "No audio device (silent)";

class PlaybackHandle {
 public:
  PlaybackHandle(PlaybackHandle&&) noexcept;
  PlaybackHandle& operator=(PlaybackHandle&&) noexcept;
  ~PlaybackHandle();

  bool silent() const;
  const std::string& device_name() const;
  std::uint32_t sample_rate() const;
  std::uint16_t channels() const;
  std::optional<std::uint32_t> buffer_size() const;  // none: the device's default
  std::optional<std::uint32_t> runs_at() const;
  std::optional<audio_io::BufferRange> buffer_range() const;
  SharedTransport& transport() const;
  AudioHealth& health() const;
  // What the status views and the control server show; for the silent clock too.
  OutputStatus status() const;

  struct State;
  explicit PlaybackHandle(std::unique_ptr<State> state);
  State& state() const { return *state_; }

 private:
  std::unique_ptr<State> state_;
};

// Never fails: every device or stream failure ends in the silent clock. `status_changed` is called
// once from the clock thread when the clock starts running, so that an idle UI shows it; it may
// be empty.
PlaybackHandle start_playback(SessionSnapshot session, const AudioConfig& config,
                              std::function<void()> status_changed = {});

// A silent-clock handle for `session` whatever the devices: for tests and tools.
PlaybackHandle start_silent_playback(SessionSnapshot session, std::function<void()> status_changed = {});

// The clock's frames for one pass: `elapsed_seconds` at `rate` plus the fraction of a frame carried
// from the previous pass. Gives the interleaved stereo samples to render (at most 4096) and the
// fraction to carry on; time beyond 2048 frames in one pass is not carried.
struct ClockPass {
  std::uint64_t samples = 0;
  double carry = 0.0;
};
ClockPass silent_clock_pass(double elapsed_seconds, double rate, double carry);

// --- what the main thread does with a handle ---

void send_session_snapshot(PlaybackHandle& handle, SessionSnapshot session);
void play_from(PlaybackHandle& handle, std::uint64_t from, std::optional<std::uint64_t> stop_at, bool loop_enabled,
               std::uint64_t loop_start, std::uint64_t loop_end);
void send_engine_message(PlaybackHandle& handle, EngineMessage message);

// Moves the latest meter readings into the caller's view; true when fresh readings were taken.
bool read_meters(PlaybackHandle& handle, MeterTable& view);

enum class AudioIssue : std::uint8_t { RenderFailed, DeviceLost, Stalled };
// The first issue seen, once per handle.
std::optional<AudioIssue> check_audio_health(PlaybackHandle& handle);
// The same with the clock given, for tests of the stall watch.
std::optional<AudioIssue> check_audio_health_at(PlaybackHandle& handle, std::chrono::steady_clock::time_point now);

}  // namespace tessaphon::playback

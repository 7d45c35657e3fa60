#pragma once
// What a playback handle holds. Private to the library's sources and its tests.
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "tessaphon/audio_io/audio_io.hpp"
#include "tessaphon/playback/main_side.hpp"
#include "tessaphon/playback/output_status.hpp"
#include "tessaphon/playback/playback.hpp"
#include "tessaphon/playback/transport.hpp"

namespace tessaphon::playback {

// Members are declared in the reverse of the order they are released in.
struct PlaybackHandle::State {
  std::string device_name;
  std::unique_ptr<audio_io::Stream> stream;
  std::mutex main_lock;
  PlaybackMainSide main_side;
  Sender<EngineMessage> engine_tx;
  std::shared_ptr<AudioHealth> health;
  std::shared_ptr<SharedTransport> transport;

  std::optional<std::uint32_t> buffer_size;
  std::optional<std::uint32_t> runs_at;
  std::optional<audio_io::BufferRange> buffer_range;
  std::uint32_t sample_rate = 0;
  std::uint16_t channels = 0;
  bool silent = false;

  std::mutex stall_lock;
  std::uint64_t last_calls = 0;
  std::optional<std::chrono::steady_clock::time_point> since;
};

}  // namespace tessaphon::playback

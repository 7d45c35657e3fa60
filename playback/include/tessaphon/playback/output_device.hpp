#pragma once
// Choosing the output device and its stream configuration for a session, and opening the stream
// with the first candidate configuration that runs.
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "tessaphon/audio_io/audio_io.hpp"
#include "tessaphon/playback/audio_config.hpp"
#include "tessaphon/playback/output_status.hpp"
#include "tessaphon/playback/transport.hpp"

namespace tessaphon::playback {

struct OutputDeviceChoice {
  audio_io::Device device;
  std::string name;
  bool fixed_buffer = false;
  std::uint32_t requested_frames = 0;
  std::uint32_t sample_rate = 0;
  std::uint16_t channels = 0;
  audio_io::SampleFormat format = audio_io::SampleFormat::F32;
  std::optional<audio_io::BufferRange> range;
};

// The configuration part of the choice: ranges scanned for the stored rate, then the session's,
// else the device's default configuration. Fails with "unsupported device sample format {}".
struct OutputFormatChoice {
  std::uint32_t sample_rate = 0;
  std::uint16_t channels = 0;
  audio_io::SampleFormat format = audio_io::SampleFormat::F32;
  std::optional<audio_io::BufferRange> range;
  friend bool operator==(const OutputFormatChoice&, const OutputFormatChoice&) = default;
};
std::expected<OutputFormatChoice, std::string> choose_output_format(
    std::span<const audio_io::ConfigRange> ranges,
    const std::expected<audio_io::DefaultConfig, std::string>& default_config, std::uint32_t rate,
    std::uint16_t channels, std::optional<std::uint32_t> stored_rate);

std::expected<OutputDeviceChoice, std::string> open_output_device(std::uint32_t rate, std::uint16_t channels,
                                                                  const AudioConfig& config);

struct StreamOpened {
  audio_io::StreamConfig config;
  Sender<EngineMessage> engine_tx;
  Receiver<RetiredPieces> retired_rx;
  std::unique_ptr<audio_io::Stream> stream;
  std::shared_ptr<AudioHealth> health;
};

// Tries each candidate in order; every failure is logged and the next one tried.
std::optional<StreamOpened> build_output_stream(std::vector<audio_io::StreamConfig> candidates,
                                                const std::shared_ptr<SharedTransport>& transport,
                                                const SessionSnapshot& session, audio_io::SampleFormat format,
                                                const audio_io::Device& device);

}  // namespace tessaphon::playback

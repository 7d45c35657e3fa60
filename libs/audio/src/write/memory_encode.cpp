#include "tessaphon/audio/memory_encode.hpp"

#include <algorithm>

#include "tessaphon/audio/stream_writer.hpp"

namespace tessaphon::audio {

std::expected<std::vector<std::uint8_t>, AudioError> encode_audio_to_memory(
    std::span<const std::span<const float>> channels, std::uint32_t sample_rate, const AudioWriteSettings& settings) {
  if (auto shape = check_buffer_shape(channels.size(), sample_rate); !shape) return std::unexpected(shape.error());
  std::size_t frames = channels.front().size();
  for (const auto& channel : channels) frames = std::min(frames, channel.size());
  auto writer = open_stream_writer(AudioSink::to_memory(), settings, sample_rate,
                                   static_cast<std::uint16_t>(channels.size()));
  if (!writer) return std::unexpected(writer.error());
  if (auto block = write_planar_block(*writer, channels, frames); !block) return std::unexpected(block.error());
  auto sink = finish_stream_writer(std::move(*writer));
  if (!sink) return std::unexpected(sink.error());
  return sink->take_bytes();
}

}  // namespace tessaphon::audio

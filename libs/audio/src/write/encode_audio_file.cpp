#include "tessaphon/audio/encode_audio_file.hpp"

#include <algorithm>

#include "tessaphon/audio/stream_writer.hpp"

namespace tessaphon::audio {

std::expected<std::vector<std::uint8_t>, AudioError> encode_audio_file(const AudioBuffer& buffer,
                                                                       const EncodeOptions& options) {
  if (auto shape = check_buffer_shape(buffer.planes.size(), buffer.sample_rate); !shape)
    return std::unexpected(shape.error());
  std::vector<std::span<const float>> channels(buffer.planes.begin(), buffer.planes.end());
  const auto frames = frame_count(buffer);
  auto writer = open_stream_writer(AudioSink::to_memory(), options, buffer.sample_rate,
                                   static_cast<std::uint16_t>(channels.size()));
  if (!writer) return std::unexpected(writer.error());
  if (auto block = write_planar_block(*writer, channels, frames); !block) return std::unexpected(block.error());
  auto sink = finish_stream_writer(std::move(*writer));
  if (!sink) return std::unexpected(sink.error());
  return sink->take_bytes();
}

}  // namespace tessaphon::audio

// Stored PCM and float samples to planar 32-bit float.
#include <bit>
#include <cmath>
#include <limits>
#include <new>

#include <fmt/core.h>

#include "tessaphon/audio/pcm_file_layout.hpp"

namespace tessaphon::audio {

namespace {

float convert_sample(const std::uint8_t* bytes, const PcmSampleLayout& layout) {
  const auto count = static_cast<int>(layout.bytes_per_sample);
  std::uint64_t value = 0;
  if (count > 8) return 0.0f;
  for (int i = 0; i < count; ++i) {
    const int index = layout.big_endian ? i : count - 1 - i;
    value = (value << 8) | bytes[index];
  }
  if (layout.is_float) {
    float sample = 0.0f;
    if (count == 4) sample = std::bit_cast<float>(static_cast<std::uint32_t>(value));
    else if (count == 8) sample = static_cast<float>(std::bit_cast<double>(value));
    return std::isfinite(sample) ? sample : 0.0f;
  }
  if (count > 4) return 0.0f;
  // Samples are scaled by their container width: full scale of 24 bits in 3 bytes is 2^23.
  auto word = static_cast<std::uint32_t>(value);
  if (layout.is_unsigned) word ^= 1u << (8 * count - 1);
  const auto shifted = static_cast<std::int32_t>(word << (32 - 8 * count));
  return static_cast<float>(static_cast<double>(shifted) * 0x1p-31);
}

}  // namespace

std::expected<std::vector<std::vector<float>>, AudioError> alloc_planes(std::uint64_t channels,
                                                                        std::uint64_t frames) {
  try {
    std::vector<std::vector<float>> planes(channels);
    if (frames != 0)
      for (auto& plane : planes) plane.reserve(frames);
    return planes;
  } catch (const std::bad_alloc&) {
    return std::unexpected(decoded_alloc_error());
  } catch (const std::length_error&) {
    return std::unexpected(decoded_alloc_error());
  }
}

std::expected<std::vector<std::vector<float>>, AudioError> convert_pcm_bytes(std::span<const std::uint8_t> bytes,
                                                                             const PcmSampleLayout& layout,
                                                                             std::uint16_t channels,
                                                                             std::uint64_t max_frames) {
  const std::uint64_t frame_size = std::uint64_t{channels} * layout.bytes_per_sample;
  if (frame_size == 0) return std::unexpected(AudioError::malformed("zero-sized sample frame"));
  const std::uint64_t frames = std::min<std::uint64_t>(max_frames, bytes.size() / frame_size);
  const std::uint64_t samples = frames * channels;
  if (samples > kDecodeLimit)
    return std::unexpected(AudioError::too_large(
        fmt::format("{} samples exceeds the {}-sample decode limit", samples, kDecodeLimit)));
  auto planes = alloc_planes(channels, frames);
  if (!planes) return std::unexpected(planes.error());
  for (auto& plane : *planes) plane.resize(frames);
  const std::uint8_t* at = bytes.data();
  // The common little-endian layouts get loops the compiler can keep tight.
  if (!layout.big_endian && !layout.is_unsigned && (layout.bytes_per_sample == 2 || layout.bytes_per_sample == 3)) {
    const std::size_t width = layout.bytes_per_sample;
    for (std::uint16_t channel = 0; channel < channels; ++channel) {
      float* out = (*planes)[channel].data();
      const std::uint8_t* in = at + channel * width;
      const std::size_t stride = std::size_t{channels} * width;
      if (width == 2) {
        for (std::uint64_t frame = 0; frame < frames; ++frame, in += stride)
          out[frame] = static_cast<float>(static_cast<std::int16_t>(in[0] | (in[1] << 8))) * 0x1p-15f;
      } else {
        for (std::uint64_t frame = 0; frame < frames; ++frame, in += stride) {
          const auto word = static_cast<std::int32_t>((std::uint32_t{in[0]} << 8) | (std::uint32_t{in[1]} << 16) |
                                                      (std::uint32_t{in[2]} << 24));
          out[frame] = static_cast<float>(static_cast<double>(word) * 0x1p-31);
        }
      }
    }
    return planes;
  }
  for (std::uint64_t frame = 0; frame < frames; ++frame) {
    for (std::uint16_t channel = 0; channel < channels; ++channel) {
      (*planes)[channel][frame] = convert_sample(at, layout);
      at += layout.bytes_per_sample;
    }
  }
  return planes;
}

}  // namespace tessaphon::audio

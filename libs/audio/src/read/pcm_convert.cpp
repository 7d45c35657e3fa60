// Stored PCM and float samples to planar 32-bit float.
#include <bit>
#include <cmath>
#include <limits>
#include <new>

#include <fmt/core.h>

#include "tessaphon/audio/pcm_file_layout.hpp"
#include "../plane_memory.hpp"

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
      for (auto& plane : planes) reserve_plane(plane, frames);
    return planes;
  } catch (const std::bad_alloc&) {
    return std::unexpected(decoded_alloc_error());
  } catch (const std::length_error&) {
    return std::unexpected(decoded_alloc_error());
  }
}

std::expected<std::uint64_t, AudioError> convert_pcm_into(std::span<const std::uint8_t> bytes,
                                                          const PcmSampleLayout& layout, std::uint16_t channels,
                                                          std::uint64_t max_frames,
                                                          std::vector<std::vector<float>>& planes) {
  const std::uint64_t frame_size = std::uint64_t{channels} * layout.bytes_per_sample;
  if (frame_size == 0) return std::unexpected(AudioError::malformed("zero-sized sample frame"));
  const std::uint64_t frames = std::min<std::uint64_t>(max_frames, bytes.size() / frame_size);
  const std::uint64_t samples = frames * channels;
  if (samples > kDecodeLimit)
    return std::unexpected(AudioError::too_large(
        fmt::format("{} samples exceeds the {}-sample decode limit", samples, kDecodeLimit)));
  try {
    planes.resize(channels);
    for (auto& plane : planes) plane.resize(frames);
  } catch (const std::bad_alloc&) {
    return std::unexpected(decoded_alloc_error());
  } catch (const std::length_error&) {
    return std::unexpected(decoded_alloc_error());
  }
  const std::uint8_t* at = bytes.data();
  const std::size_t width = layout.bytes_per_sample;
  const std::size_t stride = std::size_t{channels} * width;
  // The common little-endian layouts get loops the compiler can keep tight. Scaling an integer by
  // a power of two in float rounds once, as the general path's conversion through double does.
  if (!layout.big_endian && !layout.is_unsigned && !layout.is_float && width >= 2 && width <= 4) {
    const int shift = static_cast<int>(32 - 8 * width);
    for (std::uint16_t channel = 0; channel < channels; ++channel) {
      float* out = planes[channel].data();
      const std::uint8_t* in = at + channel * width;
      if (width == 2) {
        for (std::uint64_t frame = 0; frame < frames; ++frame, in += stride)
          out[frame] = static_cast<float>(static_cast<std::int16_t>(in[0] | (in[1] << 8))) * 0x1p-15f;
      } else {
        for (std::uint64_t frame = 0; frame < frames; ++frame, in += stride) {
          std::uint32_t word = std::uint32_t{in[0]} | (std::uint32_t{in[1]} << 8) | (std::uint32_t{in[2]} << 16);
          if (width == 4) word |= std::uint32_t{in[3]} << 24;
          out[frame] = static_cast<float>(static_cast<std::int32_t>(word << shift)) * 0x1p-31f;
        }
      }
    }
    return frames;
  }
  if (!layout.big_endian && layout.is_float && width == 4) {
    for (std::uint16_t channel = 0; channel < channels; ++channel) {
      float* out = planes[channel].data();
      const std::uint8_t* in = at + channel * width;
      for (std::uint64_t frame = 0; frame < frames; ++frame, in += stride) {
        const float value = std::bit_cast<float>(std::uint32_t{in[0]} | (std::uint32_t{in[1]} << 8) |
                                                 (std::uint32_t{in[2]} << 16) | (std::uint32_t{in[3]} << 24));
        out[frame] = std::isfinite(value) ? value : 0.0f;
      }
    }
    return frames;
  }
  for (std::uint64_t frame = 0; frame < frames; ++frame) {
    for (std::uint16_t channel = 0; channel < channels; ++channel) {
      planes[channel][frame] = convert_sample(at, layout);
      at += width;
    }
  }
  return frames;
}

std::expected<std::vector<std::vector<float>>, AudioError> convert_pcm_bytes(std::span<const std::uint8_t> bytes,
                                                                             const PcmSampleLayout& layout,
                                                                             std::uint16_t channels,
                                                                             std::uint64_t max_frames) {
  std::vector<std::vector<float>> planes;
  auto converted = convert_pcm_into(bytes, layout, channels, max_frames, planes);
  if (!converted) return std::unexpected(converted.error());
  return planes;
}

}  // namespace tessaphon::audio

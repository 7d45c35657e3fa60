#pragma once
// Planar test signals and helpers that drive a stream writer the way a render does.
#include <gtest/gtest.h>

#include <cmath>
#include <span>
#include <string>
#include <vector>

#include "bytes_view.hpp"
#include "tessaphon/audio/stream_writer.hpp"
#include "tessaphon/host/file_ops.hpp"

namespace tessaphon::audio::testing {

using Planes = std::vector<std::vector<float>>;

// A different tone per channel, with a few samples past full scale and a NaN.
inline Planes test_signal(std::size_t channels, std::size_t frames) {
  Planes planes(channels, std::vector<float>(frames));
  for (std::size_t c = 0; c < channels; ++c)
    for (std::size_t k = 0; k < frames; ++k)
      planes[c][k] = static_cast<float>(1.2 * std::sin(0.003 * static_cast<double>((c + 1) * k)));
  if (frames > 7) planes[0][7] = std::nanf("");
  return planes;
}

inline AudioSink file_sink(const std::string& path) {
  auto file = host::SystemFileOps().create_new(path, true);
  EXPECT_TRUE(file) << path;
  return AudioSink::to_file(std::move(file.value()), std::size_t{1} << 20);
}

// Slices of frames [first, first + count) of every plane.
inline std::vector<std::span<const float>> slices(const Planes& planes, std::size_t first,
                                                  std::size_t count) {
  std::vector<std::span<const float>> out;
  for (const auto& plane : planes) out.emplace_back(plane.data() + first, count);
  return out;
}

// Feeds `planes` to the writer in blocks of the given sizes, cycling through them.
inline void write_blocks(AudioStreamWriter& writer, const Planes& planes,
                         std::vector<std::size_t> sizes) {
  const std::size_t frames = planes.empty() ? 0 : planes[0].size();
  std::size_t first = 0;
  for (std::size_t i = 0; first < frames; ++i) {
    const std::size_t count = std::min(sizes[i % sizes.size()], frames - first);
    const auto block = slices(planes, first, count);
    const auto written = write_planar_block(writer, block, count);
    ASSERT_TRUE(written) << fmt_audio_error(written.error());
    first += count;
  }
}

// The sample bytes of `planes` packed in one go with freshly seeded quantizers.
inline Bytes packed(const Planes& planes, PcmFrameFormat format, std::uint32_t bits, bool dither) {
  AudioSink sink = AudioSink::to_memory();
  std::vector<std::uint8_t> buffer;
  auto quantizers = make_dither_states(bits, dither, planes.size());
  const auto all = slices(planes, 0, planes.empty() ? 0 : planes[0].size());
  EXPECT_TRUE(pack_pcm_frames(sink, buffer, all, planes[0].size(), quantizers, format));
  return sink.take_bytes();
}

inline EncodeOptions settings(OutputFormat format, BitDepth depth, bool dither = false) {
  EncodeOptions s;
  s.format = format;
  s.bit_depth = depth;
  s.dither = dither;
  return s;
}

}  // namespace tessaphon::audio::testing

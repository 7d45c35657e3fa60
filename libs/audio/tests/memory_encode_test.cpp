#include "tessaphon/audio/memory_encode.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "tessaphon/audio/audio_read.hpp"
#include "tessaphon/audio/wav_header.hpp"

namespace tessaphon::audio {
namespace {

AudioWriteSettings float_wav() {
  AudioWriteSettings settings;
  settings.sample_format = BitDepth::Float32;
  return settings;
}

TEST(MemoryEncode, FloatWavHoldsTheSamplesAsTheyAre) {
  const std::vector<float> left = {0.25f, -0.5f, 0.125f};
  const std::vector<float> right = {1.0f, -1.0f};  // the shorter channel decides the length
  const std::span<const float> channels[] = {left, right};
  const auto bytes = encode_audio_to_memory(channels, 44100, float_wav());
  ASSERT_TRUE(bytes);
  WavHeaderArgs args;
  args.channels = 2;
  args.sample_rate = 44100;
  args.bits_per_sample = 32;
  args.is_float = true;
  const auto header = build_wav_header(args, 2);
  ASSERT_TRUE(header);
  ASSERT_EQ(bytes->size(), header->size() + 2 * 2 * 4);
  EXPECT_TRUE(std::equal(header->begin(), header->end(), bytes->begin()));
  float samples[4];
  std::memcpy(samples, bytes->data() + header->size(), sizeof samples);
  EXPECT_EQ(samples[0], 0.25f);
  EXPECT_EQ(samples[1], 1.0f);
  EXPECT_EQ(samples[2], -0.5f);
  EXPECT_EQ(samples[3], -1.0f);
  const auto decoded = decode_audio_file(*bytes, "wav");
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded->channels[0], (std::vector<float>{0.25f, -0.5f}));
}

TEST(MemoryEncode, RefusesShapesNoFileCanHold) {
  const std::vector<float> mono = {0.0f};
  const std::span<const float> one[] = {mono};
  EXPECT_EQ(fmt_audio_error(encode_audio_to_memory({}, 48000, float_wav()).error()),
            "audio encode failed: buffer has no channels");
  EXPECT_FALSE(encode_audio_to_memory(one, 0, float_wav()));
}

}  // namespace
}  // namespace tessaphon::audio

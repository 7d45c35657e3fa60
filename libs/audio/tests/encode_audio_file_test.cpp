#include "tessaphon/audio/encode_audio_file.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "tessaphon/audio/audio_read.hpp"
#include "tessaphon/audio/wav_header.hpp"

namespace tessaphon::audio {
namespace {

EncodeOptions float_wav() {
  EncodeOptions settings;
  settings.bit_depth = BitDepth::Float32;
  return settings;
}

TEST(EncodeAudioFile, FloatWavHoldsTheSamplesAsTheyAre) {
  const std::vector<float> left = {0.25f, -0.5f, 0.125f};
  const std::vector<float> right = {1.0f, -1.0f};  // the shorter channel decides the length
  const auto bytes = encode_audio_file(AudioBuffer{{left, right}, 44100}, float_wav());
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
  EXPECT_EQ(decoded->buffer.planes[0], (std::vector<float>{0.25f, -0.5f}));
}

TEST(EncodeAudioFile, RefusesShapesNoFileCanHold) {
  EXPECT_EQ(fmt_audio_error(encode_audio_file(AudioBuffer{{}, 48000}, float_wav()).error()),
            "audio encode failed: buffer has no channels");
  EXPECT_FALSE(encode_audio_file(AudioBuffer{{{0.0f}}, 0}, float_wav()));
}

}  // namespace
}  // namespace tessaphon::audio

#include "tessaphon/audio/pcm_packing.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "bytes_view.hpp"

namespace tessaphon::audio {
namespace {

using testing::Bytes;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// Packs one channel of `samples` into a memory sink.
Bytes pack_mono(std::vector<float> samples, PcmFrameFormat format, bool dither = false) {
  AudioSink sink = AudioSink::to_memory();
  std::vector<std::uint8_t> buffer;
  auto quantizers = make_dither_states(format.bits, dither, 1);
  const std::span<const float> input(samples);
  EXPECT_TRUE(
      pack_pcm_frames(sink, buffer, std::span(&input, 1), samples.size(), quantizers, format));
  return sink.take_bytes();
}

TEST(PcmPacking, SampleBytes) {
  struct Case {
    float sample;
    PcmFrameFormat format;
    Bytes bytes;
  };
  const PcmFrameFormat i16{16, false, false}, i16be{16, false, true};
  const PcmFrameFormat i24{24, false, false}, i24be{24, false, true};
  const PcmFrameFormat i32{32, false, false}, f32{32, true, false}, f32be{32, true, true};
  const Case cases[] = {
      {1.0f, i16, {0xFF, 0x7F}},
      {-1.0f, i16, {0x00, 0x80}},
      {1.5f, i16, {0xFF, 0x7F}},  // clamped
      {-7.0f, i16, {0x00, 0x80}},
      {kNaN, i16, {0x00, 0x00}},
      {kInf, i16, {0xFF, 0x7F}},
      {0.5f, i16, {0x00, 0x40}},  // 16384
      {-0.5f, i16, {0x00, 0xC0}},
      {1.5f / 32768, i16, {0x02, 0x00}},  // 1.5 steps round away from zero
      {-1.5f / 32768, i16, {0xFE, 0xFF}},
      {1.25f / 32768, i16, {0x01, 0x00}},
      {0.5f, i16be, {0x40, 0x00}},
      {-1.0f, i16be, {0x80, 0x00}},
      {0.5f, i24, {0x00, 0x00, 0x40}},  // 4194304
      {0.5f, i24be, {0x40, 0x00, 0x00}},
      {1.0f, i24, {0xFF, 0xFF, 0x7F}},
      {-1.0f, i24be, {0x80, 0x00, 0x00}},
      {1.0f, i32, {0xFF, 0xFF, 0xFF, 0x7F}},
      {-1.0f, i32, {0x00, 0x00, 0x00, 0x80}},
      {1.5f, f32, {0x00, 0x00, 0xC0, 0x3F}},  // float output is not clamped
      {-1.0f, f32, {0x00, 0x00, 0x80, 0xBF}},
      {kNaN, f32, {0x00, 0x00, 0x00, 0x00}},
      {kInf, f32, {0x00, 0x00, 0x80, 0x3F}},
      {-kInf, f32, {0x00, 0x00, 0x80, 0xBF}},
      {1.5f, f32be, {0x3F, 0xC0, 0x00, 0x00}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(pack_mono({c.sample}, c.format), c.bytes)
        << c.sample << " bits " << c.format.bits << (c.format.is_float ? " float" : "")
        << (c.format.big_endian ? " big-endian" : "");
}

TEST(PcmPacking, QuantizeSampleMatchesPackedIntegers) {
  DitherState q{1, 16, false};
  EXPECT_EQ(quantize_sample(q, 1.5f), 32767);
  EXPECT_EQ(quantize_sample(q, -1.0f), -32768);
  EXPECT_EQ(quantize_sample(q, kNaN), 0);
  EXPECT_EQ(quantize_sample(q, 0.5f), 16384);
  q.bits = 24;
  EXPECT_EQ(quantize_sample(q, 0.5f), 4194304);
  q.bits = 32;
  EXPECT_EQ(quantize_sample(q, 1.0f), 2147483647);
  EXPECT_EQ(quantize_sample(q, -1.0f), -2147483647 - 1);
}

// Packing interleaves what the per-sample quantizer gives each channel, whatever the width,
// byte order, dither or channel count.
TEST(PcmPacking, PackedIntegersAreTheQuantizedSamples) {
  std::vector<std::vector<float>> planes(3, std::vector<float>(5000));
  for (std::size_t c = 0; c < planes.size(); ++c)
    for (std::size_t k = 0; k < planes[c].size(); ++k)
      planes[c][k] = static_cast<float>(1.1 * std::sin(0.002 * static_cast<double>((c + 2) * k)));
  planes[1].resize(4500);  // ends early: the rest reads as silence
  for (const std::size_t channels : {1, 2, 3}) {
    for (const std::uint16_t bits : {16, 24, 32}) {
      for (const bool big_endian : {false, true}) {
        for (const bool dither : {false, true}) {
          std::vector<std::span<const float>> inputs(planes.begin(), planes.begin() + channels);
          auto quantizers = make_dither_states(bits, dither, channels);
          AudioSink sink = AudioSink::to_memory();
          std::vector<std::uint8_t> buffer;
          ASSERT_TRUE(
              pack_pcm_frames(sink, buffer, inputs, 5000, quantizers, {bits, false, big_endian}));

          auto reference = make_dither_states(bits, dither, channels);
          Bytes expected;
          for (std::size_t k = 0; k < 5000; ++k)
            for (std::size_t c = 0; c < channels; ++c) {
              const float x = k < planes[c].size() ? planes[c][k] : 0.0f;
              const auto v = static_cast<std::uint32_t>(quantize_sample(reference[c], x));
              for (int i = 0; i < bits / 8; ++i) {
                const int shift = big_endian ? bits - 8 - 8 * i : 8 * i;
                expected.push_back(static_cast<std::uint8_t>(v >> shift));
              }
            }
          EXPECT_EQ(sink.bytes(), expected)
              << channels << " channels, " << bits << " bits" << (big_endian ? ", big-endian" : "")
              << (dither ? ", dither" : "");
          EXPECT_EQ(quantizers, reference);  // the generators advanced alike
        }
      }
    }
  }
}

// Samples at the edges of rounding and clamping, for the widths that convert several samples
// at a time: every path gives what the per-sample quantizer gives, whatever the sample's place
// in a run.
TEST(PcmPacking, EdgeSamplesConvertLikeTheSampleQuantizer) {
  for (const std::uint16_t bits : {16, 24}) {
    const float step = std::ldexp(1.0f, 1 - bits);
    std::vector<float> samples = {0.0f,
                                  -0.0f,
                                  kNaN,
                                  kInf,
                                  -kInf,
                                  1.0f,
                                  -1.0f,
                                  1.0f - step / 2,
                                  -1.0f + step / 2,
                                  std::nextafter(1.0f, 2.0f),
                                  1e-45f,
                                  -1e-45f,
                                  std::nextafter(step / 2, 0.0f),
                                  std::nextafter(-step / 2, 0.0f)};
    for (const float k : {0.5f, 1.5f, 2.5f, 1000.5f, 4194303.5f, 8388606.5f})
      if (k * step < 1.0f) {
        samples.push_back(k * step);
        samples.push_back(-k * step);
      }
    for (std::size_t offset = 0; offset < 5; ++offset) {
      std::vector<float> plane(offset, 0.25f);
      plane.insert(plane.end(), samples.begin(), samples.end());
      auto reference = make_dither_states(bits, false, 1);
      std::vector<std::int32_t> expected;
      for (const float x : plane) expected.push_back(quantize_sample(reference[0], x));

      const std::span<const float> inputs[] = {plane, plane};
      std::vector<std::int32_t> left(plane.size()), right(plane.size());
      std::int32_t* outputs[] = {left.data(), right.data()};
      auto quantizers = make_dither_states(bits, false, 2);
      quantize_channels(quantizers, inputs, outputs, plane.size());
      EXPECT_EQ(left, expected) << bits << " bits, offset " << offset;
      EXPECT_EQ(right, expected) << bits << " bits, offset " << offset;

      AudioSink sink = AudioSink::to_memory();
      std::vector<std::uint8_t> buffer;
      ASSERT_TRUE(
          pack_pcm_frames(sink, buffer, inputs, plane.size(), quantizers, {bits, false, false}));
      const int width = bits / 8;
      for (std::size_t k = 0; k < plane.size(); ++k)
        for (std::size_t c = 0; c < 2; ++c) {
          const auto v =
              static_cast<std::int32_t>(testing::le(sink.bytes(), (2 * k + c) * width, width)
                                        << (32 - bits)) >>
              (32 - bits);
          EXPECT_EQ(v, expected[k]) << bits << " bits, sample " << plane[k];
        }
    }
  }
}

TEST(PcmPacking, OutputChannelsTakeTheirInputOrSilence) {
  const std::vector<float> a = {0.5f, 0.5f}, b = {-0.5f}, c = {1.0f, 1.0f};
  const std::span<const float> three[] = {a, b, c};
  const PcmFrameFormat i16{16, false, false};
  std::vector<std::uint8_t> buffer;

  // Three inputs into two outputs: the third is dropped; b ends early and reads 0.
  AudioSink sink = AudioSink::to_memory();
  auto two = make_dither_states(16, false, 2);
  ASSERT_TRUE(pack_pcm_frames(sink, buffer, three, 2, two, i16));
  EXPECT_EQ(sink.bytes(), (Bytes{0x00, 0x40, 0x00, 0xC0, 0x00, 0x40, 0x00, 0x00}));

  // One input into two outputs: the second is silent.
  AudioSink mono = AudioSink::to_memory();
  ASSERT_TRUE(pack_pcm_frames(mono, buffer, std::span(three, 1), 1, two, i16));
  EXPECT_EQ(mono.bytes(), (Bytes{0x00, 0x40, 0x00, 0x00}));

  // No output channels: nothing is written.
  AudioSink none = AudioSink::to_memory();
  ASSERT_TRUE(pack_pcm_frames(none, buffer, three, 2, {}, i16));
  EXPECT_TRUE(none.bytes().empty());
}

TEST(PcmPacking, DitherSeedsPerChannel) {
  EXPECT_EQ(dither_seed(0), 0xD1B54A32D192ED03ull ^ 0x9E3779B97F4A7C15ull);
  EXPECT_EQ(dither_seed(1), (2 * 0xD1B54A32D192ED03ull) ^ 0x9E3779B97F4A7C15ull);
  const auto states = make_dither_states(24, true, 3);
  ASSERT_EQ(states.size(), 3u);
  for (std::size_t i = 0; i < states.size(); ++i)
    EXPECT_EQ(states[i], (DitherState{dither_seed(i), 24, true}));
}

// The first dithered value from channel 0's seed, computed here from the generator's definition.
TEST(PcmPacking, DitherDrawsTwoGeneratorSteps) {
  auto step = [](std::uint64_t x) {
    x ^= x >> 12;
    x ^= x << 25;
    x ^= x >> 27;
    return x;
  };
  auto unit = [](std::uint64_t s) {
    return static_cast<double>(static_cast<std::uint64_t>(
               (static_cast<unsigned __int128>(s) * 0x2545F4914F6CDD1Dull) >> 11 &
               ((1ull << 53) - 1))) /
           9007199254740992.0;
  };
  const std::uint64_t u1 = step(dither_seed(0)), u2 = step(u1);
  const double y = 0.25 * 32768 + unit(u1) - unit(u2);
  const std::int32_t expected = static_cast<std::int32_t>(std::round(y));  // never a half here

  DitherState q = make_dither_states(16, true, 1)[0];
  EXPECT_EQ(quantize_sample(q, 0.25f), expected);
  EXPECT_EQ(q.state, u2);
}

TEST(PcmPacking, DitherIsReproducibleContinuousAndWithinOneStep) {
  std::vector<float> samples(10000);
  for (std::size_t i = 0; i < samples.size(); ++i)
    samples[i] = static_cast<float>(std::sin(0.01 * static_cast<double>(i)) * 0.9);
  const PcmFrameFormat i16{16, false, false};
  const Bytes once = pack_mono(samples, i16, true);
  EXPECT_EQ(pack_mono(samples, i16, true), once);

  // Two calls that carry the quantizer on give the bytes of one call.
  AudioSink sink = AudioSink::to_memory();
  std::vector<std::uint8_t> buffer;
  auto q = make_dither_states(16, true, 1);
  const std::span<const float> head(samples.data(), 4100), tail(samples.data() + 4100, 5900);
  ASSERT_TRUE(pack_pcm_frames(sink, buffer, std::span(&head, 1), 4100, q, i16));
  ASSERT_TRUE(pack_pcm_frames(sink, buffer, std::span(&tail, 1), 5900, q, i16));
  EXPECT_EQ(sink.bytes(), once);

  const Bytes plain = pack_mono(samples, i16, false);
  int moved = 0;
  for (std::size_t i = 0; i < samples.size(); ++i) {
    const auto dithered = static_cast<std::int16_t>(testing::le(once, 2 * i, 2));
    const auto exact = static_cast<std::int16_t>(testing::le(plain, 2 * i, 2));
    EXPECT_LE(std::abs(dithered - exact), 1) << i;
    moved += dithered != exact;
  }
  EXPECT_GT(moved, 1000);  // the dither does something
}

TEST(PcmPacking, WritesLongRunsInFullThroughAFileSinkOfAnyBuffer) {
  std::vector<float> samples(9000, 0.25f);
  const std::span<const float> input(samples);
  for (const std::size_t capacity : {0, 7, 4096, 1 << 20}) {
    FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    AudioSink sink = AudioSink::to_file(host::FileHandle(::dup(fileno(file))), capacity);
    std::vector<std::uint8_t> buffer;
    auto q = make_dither_states(24, false, 1);
    ASSERT_TRUE(pack_pcm_frames(sink, buffer, std::span(&input, 1), 9000, q, {24, false, false}));
    ASSERT_TRUE(audio_sink_flush(sink));
    EXPECT_EQ(std::ftell((std::fseek(file, 0, SEEK_END), file)), 27000) << capacity;
    std::fclose(file);
  }
}

}  // namespace
}  // namespace tessaphon::audio

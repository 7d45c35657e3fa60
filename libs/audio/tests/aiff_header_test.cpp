#include "tessaphon/audio/aiff_header.hpp"

#include <gtest/gtest.h>

#include "bytes_view.hpp"

namespace tessaphon::audio {
namespace {

using testing::be;
using testing::Bytes;
using testing::text;

TEST(AiffHeader, ExtendedRates) {
  struct Case {
    std::uint32_t rate;
    std::array<std::uint8_t, 10> bytes;
  };
  const Case cases[] = {
      {44100, {0x40, 0x0E, 0xAC, 0x44, 0, 0, 0, 0, 0, 0}},
      {48000, {0x40, 0x0E, 0xBB, 0x80, 0, 0, 0, 0, 0, 0}},
      {96000, {0x40, 0x0F, 0xBB, 0x80, 0, 0, 0, 0, 0, 0}},
      {1, {0x3F, 0xFF, 0x80, 0, 0, 0, 0, 0, 0, 0}},
      {0xFFFFFFFF, {0x40, 0x1E, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0}},
      {0, {}},
  };
  for (const auto& c : cases) EXPECT_EQ(aiff_extended_rate(c.rate), c.bytes) << c.rate;
}

TEST(AiffHeader, IntegerHeaderBytes) {
  const Bytes expected = {'F',  'O',  'R',  'M',  0,   0, 0, 46 + 20, 'A', 'I', 'F',
                          'F',  'C',  'O',  'M',  'M', 0, 0, 0,       18,  0,   1,  // channels
                          0,    0,    0,    10,                                     // frames
                          0,    16,                                                 // bits
                          0x40, 0x0E, 0xAC, 0x44, 0,   0, 0, 0,       0,   0,       // 44100 Hz
                          'S',  'S',  'N',  'D',  0,   0, 0, 20 + 8,  0,   0,   0,
                          0,    0,    0,    0,    0};
  EXPECT_EQ(write_aiff(1, 44100, BitDepth::Int16, 10).value(), expected);
}

TEST(AiffHeader, FloatIsAifcWithVersionAndCompression) {
  const Bytes h = write_aiff(2, 48000, BitDepth::Float32, 3).value();
  ASSERT_EQ(h.size(), 84u);
  EXPECT_EQ(text(h, 0, 4), "FORM");
  EXPECT_EQ(text(h, 8, 4), "AIFC");
  EXPECT_EQ(text(h, 12, 4), "FVER");
  EXPECT_EQ(be(h, 16, 4), 4u);
  EXPECT_EQ(be(h, 20, 4), 0xA2805140u);
  EXPECT_EQ(text(h, 24, 4), "COMM");
  EXPECT_EQ(be(h, 28, 4), 36u);
  EXPECT_EQ(be(h, 38, 2), 32u);
  EXPECT_EQ(text(h, 50, 4), "fl32");
  EXPECT_EQ(h[54], 12);
  EXPECT_EQ(text(h, 55, 13), std::string("32-bit float") + '\0');
  EXPECT_EQ(text(h, 68, 4), "SSND");
  EXPECT_EQ(be(h, 72, 4), 24u + 8);
  EXPECT_EQ(be(h, 4, 4), 84u - 8 + 24);
}

TEST(AiffHeader, OddDataCountsPadInFormOnly) {
  const Bytes odd = write_aiff(1, 44100, BitDepth::Int24, 3).value();
  EXPECT_EQ(be(odd, 4, 4), 46u + 9 + 1);
  EXPECT_EQ(be(odd, 42, 4), 9u + 8);
  const Bytes even = write_aiff(1, 44100, BitDepth::Int24, 4).value();
  EXPECT_EQ(be(even, 4, 4), 46u + 12);
}

TEST(AiffHeader, Refusals) {
  struct Case {
    std::uint64_t channels;
    BitDepth depth;
    std::uint64_t frames;
    AudioError error;
  };
  const Case cases[] = {
      {32768, BitDepth::Int16, 0, AudioError::encode_failed("too many channels for AIFF")},
      {1, BitDepth::Int16, 1ull << 32, AudioError::too_large("too many frames for AIFF")},
      {2, BitDepth::Int16, 0x3FFFFFFE, AudioError::too_large("AIFF data exceeds 4 GiB")},
      // 0xFFFFFFF4 data bytes: below the data limit, but 46 header bytes more pass 4 GiB.
      {1, BitDepth::Int32, 0x3FFFFFFD, AudioError::too_large("AIFF file exceeds 4 GiB")},
  };
  for (const auto& c : cases)
    EXPECT_EQ(write_aiff(c.channels, 44100, c.depth, c.frames).error(), c.error);
  EXPECT_TRUE(write_aiff(32767, 44100, BitDepth::Int16, 0));
  EXPECT_TRUE(write_aiff(1, 44100, BitDepth::Int16, 0x7FFFFFFF - 23));
}

}  // namespace
}  // namespace tessaphon::audio

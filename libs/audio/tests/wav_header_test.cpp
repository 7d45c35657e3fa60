#include "tessaphon/audio/wav_header.hpp"

#include <gtest/gtest.h>

#include <string>

#include "bytes_view.hpp"

namespace tessaphon::audio {
namespace {

using testing::Bytes;
using testing::find_chunk;
using testing::le;
using testing::text;

WavHeaderArgs args(std::uint64_t channels, std::uint16_t bits, bool is_float = false) {
  WavHeaderArgs a;
  a.channels = channels;
  a.sample_rate = 44100;
  a.bits_per_sample = bits;
  a.is_float = is_float;
  return a;
}

Bytes build(const WavHeaderArgs& a, std::uint64_t frames) {
  auto header = build_wav_header(a, frames);
  EXPECT_TRUE(header.has_value()) << (header ? "" : fmt_audio_error(header.error()));
  return header.value_or(Bytes{});
}

TEST(WavHeader, PlainStereoSixteenBitBytes) {
  const Bytes expected = {
      'R', 'I', 'F', 'F', 0x48 + 40, 0, 0, 0, 'W', 'A', 'V', 'E',  // RIFF size 72 + 10
                                                                   // frames
      'J', 'U', 'N', 'K', 28, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
      0, 0, 0, 0, 0, 0, 0, 0, 'f', 'm', 't', ' ', 16, 0, 0, 0, 1, 0, 2, 0,  // PCM, 2 channels
      0x44, 0xAC, 0, 0, 0x10, 0xB1, 0x02, 0,  // 44100 Hz, 176400 bytes a second
      4, 0, 16, 0,                            // block align, bits
      'd', 'a', 't', 'a', 40, 0, 0, 0};
  EXPECT_EQ(build(args(2, 16), 10), expected);
}

TEST(WavHeader, FormatChunkForm) {
  struct Case {
    const char* what;
    WavHeaderArgs args;
    std::uint16_t tag;         // 0xFFFE for extensible
    std::uint32_t mask;        // extensible only
    std::uint16_t sub_format;  // extensible only
  };
  auto with_mask = [](WavHeaderArgs a, std::uint32_t mask) {
    a.channel_mask = mask;
    return a;
  };
  const Case cases[] = {
      {"stereo 24-bit", args(2, 24), 0xFFFE, 0x3, 1},
      {"mono 16-bit with its default mask", with_mask(args(1, 16), 0x4), 1, 0, 0},
      {"mono 16-bit with another mask", with_mask(args(1, 16), 0x1), 0xFFFE, 0x1, 1},
      {"stereo 16-bit with a swapped mask", with_mask(args(2, 16), 0x6), 0xFFFE, 0x6, 1},
      {"stereo float", args(2, 32, true), 0xFFFE, 0x3, 3},
      {"three channels of 16 bits", args(3, 16), 0xFFFE, 0x7, 1},
      {"six channels", args(6, 24), 0xFFFE, 0x3F, 1},
      {"ten channels", args(10, 16), 0xFFFE, 0x3FF, 1},
      {"twelve channels", args(12, 16), 0xFFFE, 0x2D63F, 1},
      {"twenty channels", args(20, 16), 0xFFFE, 0, 1},
      {"given mask wins", with_mask(args(6, 24), 0x60F), 0xFFFE, 0x60F, 1},
  };
  for (const auto& c : cases) {
    const Bytes h = build(c.args, 3);
    const auto fmt = find_chunk(h, "fmt ", false);
    ASSERT_TRUE(fmt) << c.what;
    EXPECT_EQ(le(h, *fmt + 8, 2), c.tag) << c.what;
    const std::uint64_t block = c.args.channels * c.args.bits_per_sample / 8;
    EXPECT_EQ(le(h, *fmt + 20, 2), block) << c.what;
    EXPECT_EQ(le(h, *fmt + 16, 4), 44100 * block) << c.what;
    if (c.tag != 0xFFFE) {
      EXPECT_EQ(le(h, *fmt + 4, 4), 16u) << c.what;
      continue;
    }
    EXPECT_EQ(le(h, *fmt + 4, 4), 40u) << c.what;
    EXPECT_EQ(le(h, *fmt + 24, 2), 22u) << c.what;                     // cbSize
    EXPECT_EQ(le(h, *fmt + 26, 2), c.args.bits_per_sample) << c.what;  // valid bits
    EXPECT_EQ(le(h, *fmt + 28, 4), c.mask) << c.what;
    EXPECT_EQ(le(h, *fmt + 32, 2), c.sub_format) << c.what;
    const Bytes guid_tail(h.begin() + *fmt + 34, h.begin() + *fmt + 48);
    EXPECT_EQ(guid_tail, (Bytes{0, 0, 0, 0, 0x10, 0, 0x80, 0, 0, 0xAA, 0, 0x38, 0x9B, 0x71}))
        << c.what;
  }
}

TEST(WavHeader, FloatDataHasFactChunkWithSaturatedFrames) {
  for (const std::uint64_t frames : {0ull, 12345ull, 0xFFFFFFFFull, 0x100000005ull}) {
    const Bytes h = build(args(2, 32, true), frames);
    const auto fact = find_chunk(h, "fact", false);
    ASSERT_TRUE(fact);
    EXPECT_EQ(le(h, *fact + 4, 4), 4u);
    EXPECT_EQ(le(h, *fact + 8, 4), std::min<std::uint64_t>(frames, 0xFFFFFFFF)) << frames;
  }
  EXPECT_FALSE(find_chunk(build(args(2, 32), 5), "fact", false));
}

TEST(WavHeader, SizesCountThePadByteOfOddData) {
  // Mono 24-bit: 3 bytes a frame.
  const Bytes odd = build(args(1, 24), 5);
  const Bytes even = build(args(1, 24), 6);
  ASSERT_EQ(odd.size(), even.size());
  EXPECT_EQ(le(odd, 4, 4), odd.size() - 8 + 15 + 1);
  EXPECT_EQ(le(odd, odd.size() - 4, 4), 15u);
  EXPECT_EQ(le(even, 4, 4), even.size() - 8 + 18);
}

TEST(WavHeader, BroadcastTextsAreCutOnCharacterBoundaries) {
  BwfMetadata metadata{.description = std::string(300, 'a'),
                       .originator = "Tessaphon",
                       .originator_reference = "ref",
                       .origination_date = "2024-01-31",
                       .origination_time = "12:34:56",
                       .time_reference = 0x0000000100000002ull};
  WavHeaderArgs a = args(2, 16);
  a.metadata = metadata;
  Bytes h = build(a, 0);
  auto bext = find_chunk(h, "bext", false);
  ASSERT_TRUE(bext);
  const std::size_t body = *bext + 8;
  EXPECT_EQ(le(h, *bext + 4, 4), 602u);
  EXPECT_EQ(text(h, body, 256), std::string(256, 'a'));  // no terminating zero
  EXPECT_EQ(text(h, body + 256, 32), "Tessaphon" + std::string(23, '\0'));
  EXPECT_EQ(text(h, body + 320, 10), "2024-01-31");
  EXPECT_EQ(text(h, body + 330, 8), "12:34:56");
  EXPECT_EQ(le(h, body + 338, 4), 2u);  // TimeReferenceLow
  EXPECT_EQ(le(h, body + 342, 4), 1u);  // TimeReferenceHigh
  EXPECT_EQ(le(h, body + 346, 2), 1u);  // version
  EXPECT_EQ(h.size(), 80u + 610u);
  // The chunks keep their order: bext before fmt.
  EXPECT_LT(*bext, *find_chunk(h, "fmt ", false));

  std::string wide;
  for (int i = 0; i < 100; ++i) wide += "\xE2\x82\xAC";  // three bytes each
  a.metadata->description = wide;
  h = build(a, 0);
  EXPECT_EQ(text(h, body, 256), wide.substr(0, 255) + '\0');
}

TEST(WavHeader, SwitchesToRf64OfTheSameLength) {
  // Stereo 16-bit: 4 bytes a frame; 72 header bytes besides the data count in the RIFF size.
  const std::uint64_t last_riff = (0xFFFFFFFFull - 72) / 4;
  const Bytes riff = build(args(2, 16), last_riff);
  EXPECT_EQ(text(riff, 0, 4), "RIFF");
  EXPECT_EQ(le(riff, 4, 4), 72 + last_riff * 4);

  const std::uint64_t frames = last_riff + 1;
  const Bytes rf64 = build(args(2, 16), frames);
  ASSERT_EQ(rf64.size(), riff.size());
  EXPECT_EQ(text(rf64, 0, 4), "RF64");
  EXPECT_EQ(le(rf64, 4, 4), 0xFFFFFFFFu);
  EXPECT_EQ(text(rf64, 12, 4), "ds64");
  EXPECT_EQ(le(rf64, 16, 4), 28u);
  EXPECT_EQ(le(rf64, 20, 8), 72 + frames * 4);  // RIFF size
  EXPECT_EQ(le(rf64, 28, 8), frames * 4);       // data size
  EXPECT_EQ(le(rf64, 36, 8), frames);
  EXPECT_EQ(le(rf64, 44, 4), 0u);  // table length
  EXPECT_EQ(text(rf64, rf64.size() - 8, 4), "data");
  EXPECT_EQ(le(rf64, rf64.size() - 4, 4), 0xFFFFFFFFu);

  WavHeaderArgs forced = args(2, 16);
  forced.force_rf64 = true;
  const Bytes small = build(forced, 10);
  EXPECT_EQ(text(small, 0, 4), "RF64");
  EXPECT_EQ(le(small, 28, 8), 40u);
  EXPECT_EQ(small.size(), 80u);
}

TEST(WavHeader, Refusals) {
  struct Case {
    WavHeaderArgs args;
    std::uint64_t frames;
    AudioError error;
  };
  WavHeaderArgs huge_rate = args(2, 32);
  huge_rate.sample_rate = 0xFFFFFFFF;
  const Case cases[] = {
      {args(1ull << 62, 32), 0, AudioError::too_large("block size overflow")},
      {args(16384, 32), 0, AudioError::encode_failed("too many channels for WAV")},
      {args(16383, 32), 1ull << 50, AudioError::too_large("data size overflow")},
      {huge_rate, 0, AudioError::encode_failed("sample rate × block size overflows the WAV byte rate")},
      {args(2, 32), (1ull << 61) - 1, AudioError::too_large("WAV size overflow")},
  };
  for (const auto& c : cases) {
    const auto header = build_wav_header(c.args, c.frames);
    ASSERT_FALSE(header) << c.error.text;
    EXPECT_EQ(header.error(), c.error);
    EXPECT_EQ(check_wav_header(c.args, c.frames).error(), c.error);
  }
  EXPECT_EQ(fmt_audio_error(AudioError::encode_failed("too many channels for WAV")),
            "audio encode failed: too many channels for WAV");
  EXPECT_TRUE(build_wav_header(args(16383, 32), 0));
}

}  // namespace
}  // namespace tessaphon::audio

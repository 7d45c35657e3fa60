// The frame scans of raw ADTS and MPEG audio files and the lengths they give.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tessaphon/audio/byte_source.hpp"
#include "tessaphon/audio/container_checks.hpp"
#include "tessaphon/audio/stream_frames.hpp"

#include "bytes_view.hpp"

namespace tessaphon::audio {
namespace {

using Bytes = std::vector<std::uint8_t>;

using testing::data_file;

// An MPEG-1 Layer III frame at 128 kb/s, 44.1 kHz, stereo: 417 bytes.
Bytes mp3_frame(std::uint8_t fill = 0x55) {
  Bytes f(417, fill);
  f[0] = 0xFF, f[1] = 0xFB, f[2] = 0x90, f[3] = 0x44;
  return f;
}
// The same frame as an Info frame, with an encoder record when `delay` is given.
Bytes info_frame(std::optional<std::pair<std::uint32_t, std::uint32_t>> delay_padding) {
  Bytes f = mp3_frame(0);
  const std::size_t at = 4 + 32;
  std::memcpy(f.data() + at, "Info", 4);
  if (delay_padding) {
    std::memcpy(f.data() + at + 8, "LAME3.100", 9);
    const auto [delay, padding] = *delay_padding;
    f[at + 8 + 21] = static_cast<std::uint8_t>(delay >> 4);
    f[at + 8 + 22] = static_cast<std::uint8_t>(((delay & 0xF) << 4) | (padding >> 8));
    f[at + 8 + 23] = static_cast<std::uint8_t>(padding);
  }
  return f;
}
// An ADTS frame of `length` bytes: AAC LC at the given rate index and channels.
Bytes adts_frame(std::uint32_t length, int frequency_index = 4, int channels = 2, int blocks = 1) {
  Bytes f(length, 0x21);
  f[0] = 0xFF, f[1] = 0xF1;
  f[2] = static_cast<std::uint8_t>((1 << 6) | (frequency_index << 2) | (channels >> 2));
  f[3] = static_cast<std::uint8_t>(((channels & 3) << 6) | (length >> 11));
  f[4] = static_cast<std::uint8_t>(length >> 3);
  f[5] = static_cast<std::uint8_t>(((length & 7) << 5) | 0x1F);
  f[6] = static_cast<std::uint8_t>(0xFC | (blocks - 1));
  return f;
}
Bytes repeat(const Bytes& frame, int times) {
  Bytes out;
  for (int i = 0; i < times; ++i) out.insert(out.end(), frame.begin(), frame.end());
  return out;
}
Bytes cat(std::initializer_list<Bytes> parts) {
  Bytes b;
  for (const auto& p : parts) b.insert(b.end(), p.begin(), p.end());
  return b;
}

std::vector<StreamFrame> scan(const Bytes& file, FrameSyntax syntax, std::uint64_t start = 0) {
  auto frames = scan_stream_frames(ByteSource::borrowed(file), start, syntax);
  EXPECT_TRUE(frames) << frames.error().text;
  return frames ? *frames : std::vector<StreamFrame>{};
}

TEST(StreamFrames, MpegHeaderFields) {
  const auto h = parse_mpeg_audio_header(mp3_frame());
  ASSERT_TRUE(h) << h.error();
  EXPECT_EQ(h->layer, 3);
  EXPECT_EQ(h->sample_rate, 44100u);
  EXPECT_EQ(h->frame_length, 417u);
  EXPECT_EQ(h->samples, 1152u);
  // MPEG-2 Layer III at 22.05 kHz, 64 kb/s, padded: 576 samples in 72 × 64000 / 22050 + 1 bytes.
  const auto low = parse_mpeg_audio_header(Bytes{0xFF, 0xF3, 0x82, 0xC4});
  ASSERT_TRUE(low) << low.error();
  EXPECT_EQ(low->samples, 576u);
  EXPECT_EQ(low->frame_length, 209u);
  // Layer I, MPEG-1 at 32 kb/s and 32 kHz: 4 × (12 × 32000 / 32000).
  const auto layer1 = parse_mpeg_audio_header(Bytes{0xFF, 0xFF, 0x18, 0x00});
  ASSERT_TRUE(layer1) << layer1.error();
  EXPECT_EQ(layer1->frame_length, 48u);
  EXPECT_EQ(layer1->samples, 384u);

  const std::pair<Bytes, const char*> refusals[] = {
      {{0xFF, 0xFB, 0x90}, "truncated header"},
      {{0xFF, 0xF9, 0x90, 0x44}, "reserved layer"},
      {{0xFF, 0xEB, 0x90, 0x44}, "reserved version"},
      {{0xFF, 0xFB, 0x9C, 0x44}, "reserved sampling frequency"},
      {{0xFF, 0xFB, 0xF0, 0x44}, "forbidden bit rate index"},
  };
  for (const auto& [bytes, text] : refusals) EXPECT_EQ(parse_mpeg_audio_header(bytes).error(), text);
}

TEST(StreamFrames, RealFilesHaveTheirExactLengths) {
  const auto mp3 = data_file("tone.mp3");
  const auto source = ByteSource::borrowed(mp3);
  const auto start = skip_id3v2_tags(mp3);
  ASSERT_TRUE(start);
  auto frames = scan(mp3, FrameSyntax::MpegAudio, *start);
  ASSERT_FALSE(frames.empty());
  const auto length = mpeg_audio_stream_length(source, frames);
  ASSERT_TRUE(length);
  EXPECT_EQ(length->frames, 2205u);
  EXPECT_EQ(length->end_limit, 2205u);
  EXPECT_GT(length->priming, kMpegDecoderDelay);
  // The frames tile the file after the Info frame up to its end.
  for (std::size_t i = 1; i < frames.size(); ++i) EXPECT_EQ(frames[i].offset, frames[i - 1].offset + frames[i - 1].length);

  const auto aac = data_file("tone.aac");
  const auto adts = scan(aac, FrameSyntax::Adts);
  ASSERT_FALSE(adts.empty());
  EXPECT_EQ(adts.back().offset + adts.back().length, aac.size());
  const auto config = choose_adts_config(ByteSource::borrowed(aac), adts);
  ASSERT_TRUE(config && *config);
  EXPECT_EQ((*config)->object_type, 2);
  // An MP3 is not an ADTS stream and the other way round.
  EXPECT_TRUE(scan(mp3, FrameSyntax::Adts, *start).empty());
  EXPECT_TRUE(scan(aac, FrameSyntax::MpegAudio).empty());
}

TEST(StreamFrames, MpegLengthsFromTheEncoderRecord) {
  struct Case {
    const char* name;
    Bytes file;
    std::size_t audio_frames;
    std::uint64_t frames;
    std::uint64_t priming;
    bool limited;
  };
  const Case cases[] = {
      {"delay and padding", cat({info_frame(std::pair{576u, 1000u}), repeat(mp3_frame(), 100)}), 100, 113624, 1105, true},
      {"no Xing frame", repeat(mp3_frame(), 100), 100, 115200, 0, false},
      {"Info frame without encoder record", cat({info_frame(std::nullopt), repeat(mp3_frame(), 3)}), 3, 3456, 0, false},
      {"padding longer than the audio", cat({info_frame(std::pair{4000u, 4000u}), repeat(mp3_frame(), 2)}), 2, 0, 4529, true},
      {"a single frame ending the file", mp3_frame(), 1, 1152, 0, false},
  };
  for (const auto& c : cases) {
    auto frames = scan(c.file, FrameSyntax::MpegAudio);
    const auto length = mpeg_audio_stream_length(ByteSource::borrowed(c.file), frames);
    ASSERT_TRUE(length) << c.name;
    EXPECT_EQ(frames.size(), c.audio_frames) << c.name;
    EXPECT_EQ(length->frames, c.frames) << c.name;
    EXPECT_EQ(length->priming, c.priming) << c.name;
    EXPECT_EQ(length->end_limit.has_value(), c.limited) << c.name;
  }
}

TEST(StreamFrames, StartSearchAndResynchronisation) {
  // A first frame 70,000 bytes in is past the search; one 60,000 bytes in is found.
  EXPECT_TRUE(scan(cat({Bytes(70000, 0), repeat(mp3_frame(), 3)}), FrameSyntax::MpegAudio).empty());
  EXPECT_EQ(scan(cat({Bytes(60000, 0), repeat(mp3_frame(), 3)}), FrameSyntax::MpegAudio).size(), 3u);
  // One lone sync word that is not followed by a second frame is no start.
  EXPECT_TRUE(scan(cat({mp3_frame(), Bytes(10, 0)}), FrameSyntax::MpegAudio).empty());
  // Garbage between frames is skipped: one entry per frame, at the frames' own offsets.
  const auto frame = adts_frame(200);
  const auto file = cat({frame, frame, Bytes{1, 2, 3, 4, 5}, frame, frame});
  const auto frames = scan(file, FrameSyntax::Adts);
  ASSERT_EQ(frames.size(), 4u);
  EXPECT_EQ(frames[2].offset, 405u);
  EXPECT_EQ(frames[3].offset, 605u);
  // The start offset skips what comes before it, such as tags.
  EXPECT_EQ(scan(cat({Bytes(100, 0xFF), repeat(mp3_frame(), 2)}), FrameSyntax::MpegAudio, 100).front().offset, 100u);
}

TEST(StreamFrames, AdtsConfigurationMajority) {
  const auto a = adts_frame(100, 4, 2);
  const auto b = adts_frame(100, 3, 1);
  const auto multi = adts_frame(100, 4, 2, 2);
  struct Case {
    const char* name;
    Bytes file;
    std::optional<int> frequency_index;
  };
  const Case cases[] = {
      {"five against three", cat({b, repeat(a, 5), repeat(b, 2)}), 4},
      {"four against four", cat({repeat(a, 4), repeat(b, 4)}), std::nullopt},
      {"three against three", cat({b, a, b, a, b, a}), std::nullopt},
      {"five of eight led by the other", cat({b, b, b, a, a, a, a, a}), 4},
      {"all the same", repeat(a, 3), 4},
      {"majority has several blocks per frame", cat({repeat(multi, 5), repeat(a, 3)}), std::nullopt},
  };
  for (const auto& c : cases) {
    const auto frames = scan(c.file, FrameSyntax::Adts);
    const auto config = choose_adts_config(ByteSource::borrowed(c.file), frames);
    ASSERT_TRUE(config) << c.name;
    ASSERT_EQ(config->has_value(), c.frequency_index.has_value()) << c.name;
    if (*config) {
      EXPECT_EQ((*config)->frequency_index, *c.frequency_index) << c.name;
    }
  }
}

}  // namespace
}  // namespace tessaphon::audio

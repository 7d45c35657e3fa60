// AC-3 and E-AC-3: syncframe headers, and raw streams and MP4 tracks made by ffmpeg read by the
// own opener and compared with ffmpeg's decodes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tessaphon/audio/ac3_syncframe.hpp"
#include "tessaphon/audio/audio_read.hpp"

#include "bytes_view.hpp"

namespace tessaphon::audio {
namespace {

using Bytes = std::vector<std::uint8_t>;

using testing::data_file;

std::vector<float> floats_of(const Bytes& bytes) {
  std::vector<float> values(bytes.size() / 4);
  std::memcpy(values.data(), bytes.data(), values.size() * 4);
  return values;
}

// A syncframe of `size` bytes whose first eight bytes are `header`.
Bytes frame(Bytes header, std::size_t size) {
  header.resize(size, 0x5A);
  return header;
}

// E-AC-3, 48 kHz, 3/2 with LFE, six blocks: 768 bytes; `type` 1 marks a dependent frame.
Bytes eac3_frame(int type = 0) {
  return frame({0x0B, 0x77, static_cast<std::uint8_t>((type << 6) | 0x01), 0x7F, 0x3F, 0x80, 0, 0}, 768);
}

TEST(Ac3Syncframe, HeaderFields) {
  struct Case {
    const char* name;
    Bytes header;
    std::uint32_t frame_size;
    std::uint32_t rate;
    std::uint32_t samples;
    std::uint32_t mask;
    std::uint16_t channels;
    bool eac3;
  };
  const Case cases[] = {
      // 96 kb/s at 48 kHz: 384 bytes; mono.
      {"ac3 mono", {0x0B, 0x77, 0, 0, 0x0C, 0x40, 0x20, 0}, 384, 48000, 1536, 0x4, 1, false},
      // 640 kb/s at 44.1 kHz, odd code: one word more than 1,393.
      {"ac3 44.1 odd", {0x0B, 0x77, 0, 0, 0x65, 0x40, 0x20, 0}, 2788, 44100, 1536, 0x4, 1, false},
      {"ac3 32 kHz", {0x0B, 0x77, 0, 0, 0x80, 0x40, 0x20, 0}, 192, 32000, 1536, 0x4, 1, false},
      // 3/2: centre and surround mixing levels stand before the LFE flag.
      {"ac3 5.1", {0x0B, 0x77, 0, 0, 0x0C, 0x40, 0xE1, 0}, 384, 48000, 1536, 0x60F, 6, false},
      // 2/0: the surround mode stands before it.
      {"ac3 stereo lfe", {0x0B, 0x77, 0, 0, 0x0C, 0x40, 0x44, 0}, 384, 48000, 1536, 0xB, 3, false},
      {"ac3 dual mono", {0x0B, 0x77, 0, 0, 0x0C, 0x40, 0x00, 0}, 384, 48000, 1536, 0, 2, false},
      // Bitstream id 9: the half-rate variant.
      {"ac3 half rate", {0x0B, 0x77, 0, 0, 0x0C, 0x48, 0x20, 0}, 384, 24000, 1536, 0x4, 1, false},
      {"eac3 5.1", {0x0B, 0x77, 0x01, 0x7F, 0x3F, 0x80, 0, 0}, 768, 48000, 1536, 0x60F, 6, true},
      {"eac3 one block", {0x0B, 0x77, 0x00, 0x3F, 0x04, 0x80, 0, 0}, 128, 48000, 256, 0x3, 2, true},
      {"eac3 low rate", {0x0B, 0x77, 0x00, 0x3F, 0xD4, 0x80, 0, 0}, 128, 22050, 1536, 0x3, 2, true},
      {"eac3 dependent", {0x0B, 0x77, 0x41, 0x7F, 0x3F, 0x80, 0, 0}, 768, 48000, 0, 0x60F, 6, true},
      {"eac3 substream 1", {0x0B, 0x77, 0x09, 0x7F, 0x3F, 0x80, 0, 0}, 768, 48000, 0, 0x60F, 6, true},
  };
  for (const auto& c : cases) {
    const auto parsed = parse_ac3_syncframe(c.header);
    ASSERT_TRUE(parsed) << c.name << ": " << parsed.error();
    EXPECT_EQ(parsed->frame_size, c.frame_size) << c.name;
    EXPECT_EQ(parsed->sample_rate, c.rate) << c.name;
    EXPECT_EQ(parsed->samples(), c.samples) << c.name;
    EXPECT_EQ(ac3_channel_mask(parsed->acmod, parsed->lfe), c.mask) << c.name;
    EXPECT_EQ(ac3_channels(parsed->acmod, parsed->lfe), c.channels) << c.name;
    EXPECT_EQ(parsed->eac3(), c.eac3) << c.name;
  }

  const std::pair<Bytes, const char*> refusals[] = {
      {{0x0B, 0x78, 0, 0, 0x0C, 0x40, 0x20, 0}, "no syncword"},
      {{0x0B, 0x77, 0, 0, 0x0C, 0x40}, "truncated syncframe"},
      {{0x0B, 0x77, 0, 0, 0xCC, 0x40, 0x20, 0}, "reserved fscod"},
      {{0x0B, 0x77, 0, 0, 0x26, 0x40, 0x20, 0}, "reserved frmsizecod"},
      {{0x0B, 0x77, 0, 0, 0x0C, 0x88, 0x20, 0}, "reserved bitstream id"},
      {{0x0B, 0x77, 0xC1, 0x7F, 0x3F, 0x80, 0, 0}, "reserved stream type"},
      {{0x0B, 0x77, 0x01, 0x7F, 0xF4, 0x80, 0, 0}, "reserved fscod"},
  };
  for (const auto& [bytes, text] : refusals) EXPECT_EQ(parse_ac3_syncframe(bytes).error(), text);
}

TEST(Ac3Syncframe, PacketSamplesCountIndependentFramesUntilOneDoesNotParse) {
  Bytes pair = eac3_frame();
  const Bytes dependent = eac3_frame(1);
  pair.insert(pair.end(), dependent.begin(), dependent.end());
  const Bytes one_block = frame({0x0B, 0x77, 0x00, 0x3F, 0x04, 0x80, 0, 0}, 128);
  Bytes two_blocks = one_block;
  two_blocks.insert(two_blocks.end(), one_block.begin(), one_block.end());
  Bytes cut = one_block;
  cut.insert(cut.end(), 20, 0x00);  // what follows is no syncframe: the walk stops there
  cut.insert(cut.end(), one_block.begin(), one_block.end());
  const std::vector<Bytes> packets = {pair, Bytes(100, 0), two_blocks, dependent, cut};
  EXPECT_EQ(ac3_packet_samples(packets), (std::vector<std::uint32_t>{1536, 512, 256}));
}

TEST(Ac3Stream, FilesDecodeAsFfmpegDecodesThem) {
  struct Case {
    const char* file;
    FileKind container;
    std::uint8_t codec;
    std::uint16_t channels;
    std::uint32_t mask;
    std::uint64_t frames;
    const char* reference;     // ffmpeg's decode of one channel
    std::size_t channel;       // which one
    std::size_t reference_at;  // where the stream starts in it
  };
  const Case cases[] = {
      {"tone.ac3", FileKind::Ac3, codec::kAc3, 1, 0x4, 3072, "tone.ac3.f32", 0, 0},
      // Six tones of different pitch: the centre comes out third, in speaker order.
      {"six.eac3", FileKind::Ac3, codec::kEac3, 6, 0x60F, 1536, "six.eac3.fc.f32", 2, 0},
      // The same stream as tone.ac3 in MP4: the edit list skips the 256 priming frames and its
      // duration, in milliseconds, ends the track.
      {"tone-ac3.m4a", FileKind::Mp4, codec::kAc3, 1, 0x4, 2784, "tone.ac3.f32", 0, 256},
  };
  for (const auto& c : cases) {
    const auto bytes = data_file(c.file);
    const auto decoded = decode_audio_file(bytes, std::nullopt);
    ASSERT_TRUE(decoded) << c.file << ": " << fmt_audio_error(decoded.error());
    EXPECT_EQ(decoded->info.container, c.container) << c.file;
    EXPECT_EQ(decoded->info.codec, c.codec) << c.file;
    EXPECT_EQ(decoded->info.channels, c.channels) << c.file;
    EXPECT_EQ(decoded->info.channel_mask, c.mask) << c.file;
    EXPECT_EQ(decoded->info.sample_rate, 48000u) << c.file;
    EXPECT_EQ(decoded->info.frames, c.frames) << c.file;
    EXPECT_EQ(decoded->info.concealed_packets, 0u) << c.file;
    ASSERT_EQ(decoded->buffer.planes.size(), c.channels) << c.file;
    const auto reference = floats_of(data_file(c.reference));
    const auto& plane = decoded->buffer.planes[c.channel];
    ASSERT_EQ(plane.size(), c.frames) << c.file;
    ASSERT_LE(c.reference_at + plane.size(), reference.size()) << c.file;
    float largest = 0.0f;
    for (std::size_t i = 0; i < plane.size(); ++i)
      largest = std::max(largest, std::fabs(plane[i] - reference[c.reference_at + i]));
    EXPECT_LE(largest, 1e-6f) << c.file;
    EXPECT_GT(*std::max_element(plane.begin(), plane.end()), 0.1f) << c.file;
    const auto info = audio_file_info(bytes, std::nullopt);
    ASSERT_TRUE(info) << c.file;
    EXPECT_EQ(info->frames, c.frames) << c.file;
  }
}

TEST(Ac3Stream, StreamIsFoundBehindTagsAndBytesThatNameNoKind) {
  const auto stream = data_file("tone.ac3");
  Bytes tagged = {'I', 'D', '3', 3, 0, 0, 0, 0, 0, 10};
  tagged.resize(20, 0);
  tagged.insert(tagged.end(), stream.begin(), stream.end());
  Bytes behind_zeros(100, 0);
  behind_zeros.insert(behind_zeros.end(), stream.begin(), stream.end());
  for (const auto& bytes : {tagged, behind_zeros}) {
    const auto decoded = decode_audio_file(bytes, std::nullopt);
    ASSERT_TRUE(decoded) << fmt_audio_error(decoded.error());
    EXPECT_TRUE(decoded->info.container == FileKind::Ac3);
    EXPECT_EQ(decoded->info.frames, 3072u);
  }
}

TEST(Ac3Stream, DependentFramesAddNoLength) {
  // Three independent frames, each with a dependent frame behind it: the length is known from the
  // scan without decoding anything.
  Bytes stream;
  for (int i = 0; i < 3; ++i)
    for (const auto& f : {eac3_frame(), eac3_frame(1)}) stream.insert(stream.end(), f.begin(), f.end());
  const auto info = audio_file_info(stream, "ec3");
  ASSERT_TRUE(info) << fmt_audio_error(info.error());
  EXPECT_EQ(info->codec, codec::kEac3);
  EXPECT_EQ(info->frames, 3u * 1536);
  EXPECT_EQ(info->channel_mask, 0x60Fu);
}

}  // namespace
}  // namespace tessaphon::audio

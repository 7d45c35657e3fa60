// The own checks in front of the general decoding library, and the channel masks of FLAC files.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tessaphon/audio/audio_read.hpp"
#include "tessaphon/audio/container_checks.hpp"
#include "tessaphon/audio/wave_channel_mask.hpp"

#include "bytes_view.hpp"

namespace tessaphon::audio {
namespace {

using Bytes = std::vector<std::uint8_t>;

using testing::data_file;

void put_le32(Bytes& b, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
void put_be32(Bytes& b, std::uint32_t v) {
  for (int i = 3; i >= 0; --i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
void put_be64(Bytes& b, std::uint64_t v) {
  put_be32(b, static_cast<std::uint32_t>(v >> 32));
  put_be32(b, static_cast<std::uint32_t>(v));
}
void put_text(Bytes& b, std::string_view text) { b.insert(b.end(), text.begin(), text.end()); }

// A Vorbis-comment body: vendor, then the comments; `count` may claim more than are given.
Bytes comments(std::vector<std::string> list, std::optional<std::uint32_t> count = std::nullopt) {
  Bytes b;
  put_le32(b, 3);
  put_text(b, "abc");
  put_le32(b, count.value_or(static_cast<std::uint32_t>(list.size())));
  for (const auto& c : list) {
    put_le32(b, static_cast<std::uint32_t>(c.size()));
    put_text(b, c);
  }
  return b;
}

TEST(WaveChannelMask, CommentTable) {
  struct Case {
    Bytes block;
    std::optional<std::uint32_t> mask;
  };
  const Case cases[] = {
      {comments({"WAVEFORMATEXTENSIBLE_CHANNEL_MASK=0x3F"}), 0x3F},
      {comments({"WaveFormatExtensible_Channel_Mask=0X003f"}), 0x3F},
      {comments({"WAVEFORMATEXTENSIBLE_CHANNEL_MASK=0x+3F"}), 0x3F},
      {comments({"WAVEFORMATEXTENSIBLE_CHANNEL_MASK=63"}), std::nullopt},
      {comments({"WAVEFORMATEXTENSIBLE_CHANNEL_MASK=0x"}), std::nullopt},
      {comments({"WAVEFORMATEXTENSIBLE_CHANNEL_MASK=0x+"}), std::nullopt},
      {comments({"WAVEFORMATEXTENSIBLE_CHANNEL_MASK=0x-3"}), std::nullopt},
      {comments({"WAVEFORMATEXTENSIBLE_CHANNEL_MASK=0x1FFFFFFFF", "WAVEFORMATEXTENSIBLE_CHANNEL_MASK=0x4"}), 0x4},
      {comments({"WAVEFORMATEXTENSIBLE_CHANNEL_MASQ=0x3"}), std::nullopt},
      {comments({"TITLE", "WAVEFORMATEXTENSIBLE_CHANNEL_MASK=0x3"}), 0x3},
      {comments({"TITLE=x"}, 5), std::nullopt},
      {Bytes{1, 0}, std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(find_wave_channel_mask(c.block), c.mask);
}

TEST(FallbackChecks, FlacMasksComeFromTheTagOrTheChannelCount) {
  struct Case {
    const char* file;
    std::uint16_t channels;
    std::uint32_t mask;
  };
  const Case cases[] = {
      {"six-3f.flac", 6, 0x3F},  // the tag overrides the default 0x60F
      {"two-3f.flac", 2, 0x0},   // a tag whose speakers do not match the channels is dropped
      {"five.flac", 5, 0x607},   // no tag: FLAC's default for five channels
  };
  for (const auto& c : cases) {
    const auto info = audio_file_info(data_file(c.file), std::nullopt);
    ASSERT_TRUE(info) << c.file;
    EXPECT_EQ(info->channels, c.channels) << c.file;
    EXPECT_EQ(info->channel_mask, c.mask) << c.file;
    EXPECT_EQ(info->frames, 80u) << c.file;
  }
}

TEST(FallbackChecks, EmptyFlacOpensWithoutTheLibrary) {
  const auto bytes = data_file("empty.flac");
  const auto decoded = decode_audio_file(bytes, std::nullopt);
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded->info.sample_rate, 8000u);
  EXPECT_EQ(decoded->info.frames, 0u);
  EXPECT_EQ(decoded->buffer.planes.size(), 1u);
  const auto other = decode_audio_file(bytes, std::nullopt, DecodeOptions{1, kDecodeLimit});
  ASSERT_FALSE(other);
  EXPECT_EQ(fmt_audio_error(other.error()), "unsupported audio: no audio track 1: the file has one");
}

TEST(FallbackChecks, TagsInFrontAreSkipped) {
  // Three tags before a FLAC stream; a file of tags alone is refused.
  Bytes tag = {'I', 'D', '3', 3, 0, 0, 0, 0, 0, 2, 'a', 'b'};
  Bytes file;
  for (int i = 0; i < 3; ++i) file.insert(file.end(), tag.begin(), tag.end());
  const auto flac = data_file("tone.flac");
  Bytes tagged = file;
  tagged.insert(tagged.end(), flac.begin(), flac.end());
  const auto decoded = decode_audio_file(tagged, std::nullopt);
  ASSERT_TRUE(decoded) << fmt_audio_error(decoded.error());
  EXPECT_EQ(decoded->info.frames, 1103u);
  EXPECT_EQ(skip_id3v2_tags(tagged).value(), 36u);
  const auto alone = skip_id3v2_tags(file);
  ASSERT_FALSE(alone);
  EXPECT_EQ(fmt_audio_error(alone.error()), "malformed audio: ID3v2 tag extends past the end of the file");
}

// "fLaC", a STREAMINFO of one channel, then one more block of `type` with `body`.
Bytes flac_with_block(std::uint8_t type, const Bytes& body) {
  Bytes b = {'f', 'L', 'a', 'C', 0, 0, 0, 34};
  Bytes info(34, 0);
  info[10] = 0x1F;  // 8000 Hz in the top 20 bits of bytes 10..12
  info[11] = 0x40;
  info[12] = 0x00;
  info[13] = 0xF0;  // 16 bits per sample
  info[17] = 10;    // ten samples
  b.insert(b.end(), info.begin(), info.end());
  b.push_back(static_cast<std::uint8_t>(0x80 | type));
  b.push_back(static_cast<std::uint8_t>(body.size() >> 16));
  b.push_back(static_cast<std::uint8_t>(body.size() >> 8));
  b.push_back(static_cast<std::uint8_t>(body.size()));
  b.insert(b.end(), body.begin(), body.end());
  return b;
}

TEST(FallbackChecks, FlacLengthFieldsStayInsideTheirBlock) {
  Bytes vendor_too_long;
  put_le32(vendor_too_long, 100);
  Bytes comment_too_long = comments({});
  comment_too_long[7] = 1;  // one comment
  put_le32(comment_too_long, 50);
  Bytes picture;
  put_be32(picture, 3);       // type
  put_be32(picture, 0x1000);  // MIME length beyond the block
  picture.resize(16, 0);
  const Bytes* bad[] = {&vendor_too_long, &comment_too_long, &picture};
  for (const auto* body : bad) {
    const auto type = body == &picture ? std::uint8_t{6} : std::uint8_t{4};
    const auto checked = check_flac_metadata(flac_with_block(type, *body));
    ASSERT_FALSE(checked);
    EXPECT_EQ(fmt_audio_error(checked.error()), "malformed audio: a FLAC metadata field is larger than its block");
  }
  EXPECT_TRUE(check_flac_metadata(flac_with_block(4, comments({"A=b"}))));
}

// "caff", version 1, a 'desc' with the given packet sizes, then `rest`.
Bytes caf(std::uint32_t bytes_per_packet, std::uint32_t frames_per_packet, const Bytes& rest) {
  Bytes b = {'c', 'a', 'f', 'f', 0, 1, 0, 0};
  put_text(b, "desc");
  put_be64(b, 32);
  Bytes desc(32, 0);
  for (int i = 0; i < 4; ++i) {
    desc[16 + i] = static_cast<std::uint8_t>(bytes_per_packet >> (24 - 8 * i));
    desc[20 + i] = static_cast<std::uint8_t>(frames_per_packet >> (24 - 8 * i));
  }
  b.insert(b.end(), desc.begin(), desc.end());
  b.insert(b.end(), rest.begin(), rest.end());
  return b;
}

Bytes pakt(std::int64_t packets, const Bytes& table) {
  Bytes b;
  put_text(b, "pakt");
  put_be64(b, 24 + table.size());
  put_be64(b, static_cast<std::uint64_t>(packets));
  put_be64(b, 0);
  put_be64(b, 0);
  b.insert(b.end(), table.begin(), table.end());
  return b;
}

TEST(FallbackChecks, CafChunkTable) {
  Bytes cookie;
  put_text(cookie, "kuki");
  put_be64(cookie, 1000);
  // A data chunk of unknown size runs to the end of the file: the walk stops there, and bytes
  // after its header are never read as further chunks.
  Bytes open_data;
  put_text(open_data, "data");
  put_be64(open_data, ~std::uint64_t{0});
  Bytes after_open_data = open_data;
  put_text(after_open_data, "kuki");
  put_be64(after_open_data, 1000);
  struct Case {
    const char* what;
    Bytes file;
    std::optional<std::string> error;
  };
  const Case cases[] = {
      {"cbr lists a packet", caf(4, 1, pakt(1, {0})), "malformed audio: a constant bit rate CAF lists packets"},
      {"cbr lists none", caf(4, 1, pakt(0, {})), std::nullopt},
      {"vbr packets", caf(0, 1024, pakt(2, {0x20, 0x05})), std::nullopt},
      {"table runs past the end", caf(0, 1024, pakt(1, {0x81})), "malformed audio: CAF packet table is larger than the file"},
      {"packet larger than the file", caf(0, 1024, pakt(1, {0xFF, 0x7F})), "malformed audio: CAF packet is larger than the file"},
      {"cookie", caf(4, 1, cookie), "malformed audio: CAF magic cookie is larger than the file"},
      {"data of unknown size ends the walk", caf(4, 1, after_open_data), std::nullopt},
  };
  for (const auto& c : cases) {
    const auto checked = check_caf_chunks(c.file);
    if (c.error) {
      ASSERT_FALSE(checked) << c.what;
      EXPECT_EQ(fmt_audio_error(checked.error()), *c.error) << c.what;
    } else {
      EXPECT_TRUE(checked) << c.what;
    }
  }
}

TEST(FallbackChecks, AlacFrameLengthWithOrWithoutItsAtom) {
  // The bare cookie starts with the frame length; MP4 keeps it inside its own atom, as the
  // library's extradata does.
  Bytes bare;
  put_be32(bare, 4096);
  bare.resize(24, 0);
  Bytes atom;
  put_be32(atom, 36);
  put_text(atom, "alac");
  put_be32(atom, 0);
  atom.insert(atom.end(), bare.begin(), bare.end());
  EXPECT_EQ(alac_cookie_frame_length(bare), 4096u);
  EXPECT_EQ(alac_cookie_frame_length(atom), 4096u);
  EXPECT_EQ(alac_cookie_frame_length(Bytes{0, 0}), std::nullopt);
  // The real file's cookie is read the same way, so its frame length passes the packet limits.
  EXPECT_TRUE(decode_audio_file(data_file("alac.m4a"), std::nullopt));
}

}  // namespace
}  // namespace tessaphon::audio

namespace tessaphon::audio {
namespace {

// `alaw.wav` (read by the general decoding library) with a LIST INFO chunk in front of its data:
// one "INAM" entry of `text` whose declared length is `declared`.
Bytes wav_with_info(const std::string& text, std::uint32_t declared) {
  auto bytes = data_file("alaw.wav");
  std::size_t data = 12;
  while (data + 8 <= bytes.size() && std::string(bytes.begin() + data, bytes.begin() + data + 4) != "data")
    data += 8 + (bytes[data + 4] | (bytes[data + 5] << 8) | (bytes[data + 6] << 16) | (bytes[data + 7] << 24));
  const auto le = [](std::uint32_t v) {
    return Bytes{static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v >> 16),
                 static_cast<std::uint8_t>(v >> 24)};
  };
  Bytes list = {'L', 'I', 'S', 'T'};
  const auto padded = static_cast<std::uint32_t>(text.size() + (text.size() & 1));
  for (auto b : le(4 + 8 + padded)) list.push_back(b);
  for (char c : std::string("INFOINAM")) list.push_back(static_cast<std::uint8_t>(c));
  for (auto b : le(declared)) list.push_back(b);
  list.insert(list.end(), text.begin(), text.end());
  if (text.size() & 1) list.push_back(0);
  bytes.insert(bytes.begin() + static_cast<std::ptrdiff_t>(data), list.begin(), list.end());
  const auto riff = le(static_cast<std::uint32_t>(bytes.size() - 8));
  std::copy(riff.begin(), riff.end(), bytes.begin() + 4);
  return bytes;
}

TEST(FallbackChecks, WavInfoEntriesMustFitInTheFile) {
  struct Case {
    const char* what;
    std::uint32_t declared;
    bool opens;
  };
  const Case cases[] = {
      {"an entry of its own length", 5, true},
      {"an entry longer than its chunk but inside the file", 40, true},
      {"an entry running past the end of the file", 0x7FFFFFF0, false},
  };
  for (const auto& c : cases) {
    const auto bytes = wav_with_info("Tone!", c.declared);
    EXPECT_EQ(check_wav_info_sizes(bytes).has_value(), c.opens) << c.what;
    const auto decoded = decode_audio_file(bytes, std::nullopt);
    if (c.opens) {
      EXPECT_TRUE(decoded) << c.what;
    } else {
      ASSERT_FALSE(decoded) << c.what;
      EXPECT_EQ(fmt_audio_error(decoded.error()), "malformed audio: a WAV INFO entry is larger than the file") << c.what;
    }
  }
}

}  // namespace
}  // namespace tessaphon::audio

// Where a file for the general decoding library starts, which size checks run on it, and the
// speaker masks of Ogg FLAC streams.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tessaphon/audio/audio_read.hpp"
#include "tessaphon/audio/container_locator.hpp"

#include "bytes_view.hpp"

namespace tessaphon::audio {
namespace {

using Bytes = std::vector<std::uint8_t>;
using namespace std::literals;

using testing::data_file;

Bytes text(std::string_view t) { return Bytes(t.begin(), t.end()); }
Bytes cat(std::initializer_list<Bytes> parts) {
  Bytes b;
  for (const auto& p : parts) b.insert(b.end(), p.begin(), p.end());
  return b;
}
Bytes zeros(std::size_t n) { return Bytes(n, 0); }
Bytes repeat(const Bytes& part, std::size_t times) {
  Bytes b;
  for (std::size_t i = 0; i < times; ++i) b.insert(b.end(), part.begin(), part.end());
  return b;
}

// MPEG-1 Layer III, 128 kb/s, 44.1 kHz: 417 bytes.
Bytes mp3_frame() {
  Bytes f(417, 0x55);
  f[0] = 0xFF, f[1] = 0xFB, f[2] = 0x90, f[3] = 0x44;
  return f;
}
// A STREAMINFO-only FLAC header: stereo, 44.1 kHz, 16 bits, 1,000 samples.
Bytes flac_header() {
  Bytes b = text("fLaC");
  b.insert(b.end(), {0x80, 0, 0, 34});
  Bytes info(34, 0);
  info[10] = 0x0A, info[11] = 0xC4, info[12] = 0x42, info[13] = 0xF0;
  info[16] = 0x03, info[17] = 0xE8;
  return cat({b, info});
}

std::optional<LocatedContainer> located(const Bytes& data, std::uint64_t start = 0) {
  auto found = locate_stream_start(data, start);
  EXPECT_TRUE(found) << fmt_audio_error(found.error());
  return found ? *found : std::nullopt;
}

TEST(ContainerLocator, FirstSignatureOrRawStreamDecides) {
  // Frame syncs that start no stream: a free-format header and a lone frame in noise.
  const Bytes free_format = {0xFF, 0xF2, 0x00, 0x00};
  struct Case {
    const char* name;
    Bytes data;
    std::uint64_t start;
    std::optional<LocatedContainer> expected;
  };
  const Case cases[] = {
      {"flac after junk", cat({zeros(10), flac_header()}), 0, LocatedContainer{"flac", 10}},
      {"caf", cat({zeros(3), text("caff"), zeros(8)}), 0, LocatedContainer{"caf", 3}},
      {"wave", cat({text("RIFF"), zeros(4), text("WAVE"), zeros(8)}), 0, LocatedContainer{"wave", 0}},
      {"riff of another kind", cat({text("RIFF"), zeros(4), text("AVI "), text("fLaC")}), 0, LocatedContainer{"flac", 12}},
      {"mp4 box", cat({zeros(2), text("\0\0\0\x18" "ftypM4A "sv), zeros(12)}), 0, LocatedContainer{"isomp4", 2}},
      {"ogg", cat({text("OggS"), zeros(40), text("fLaC")}), 0, std::nullopt},
      {"matroska", cat({Bytes{0x1A, 0x45, 0xDF, 0xA3}, zeros(8), text("fLaC")}), 0, std::nullopt},
      {"aiff", cat({text("FORM"), zeros(4), text("AIFC"), text("fLaC")}), 0, std::nullopt},
      {"form of another kind", cat({text("FORM"), zeros(4), text("8SVX"), text("fLaC")}), 0, LocatedContainer{"flac", 12}},
      {"mp3 stream", cat({zeros(5), repeat(mp3_frame(), 3), flac_header()}), 0, std::nullopt},
      {"sync without a stream", cat({free_format, mp3_frame(), zeros(9), flac_header()}), 0, LocatedContainer{"flac", 430}},
      {"before the start", cat({flac_header(), text("caff"), zeros(8)}), 42, LocatedContainer{"caf", 42}},
      {"256 candidates", cat({repeat(free_format, 256), flac_header()}), 0, LocatedContainer{"flac", 1024}},
      {"257 candidates", cat({repeat(free_format, 257), flac_header()}), 0, std::nullopt},
      {"past the window", cat({zeros(1 << 20), flac_header()}), 0, std::nullopt},
      {"in the window", cat({zeros((1 << 20) - 4), text("caff"), zeros(8)}), 0, LocatedContainer{"caf", (1 << 20) - 4}},
      {"nothing", zeros(100), 0, std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(located(c.data, c.start), c.expected) << c.name;
}

TEST(ContainerLocator, HintChoosesTheSignaturesAndTheLocatorTakesOver) {
  const Bytes wave = cat({text("RIFF"), Bytes{36, 0, 0, 0}, text("WAVE"), zeros(40)});
  const Bytes mp4 = cat({text("\0\0\0\x10" "ftypM4A "sv), zeros(8)});
  struct Case {
    const char* name;
    Bytes data;
    FileKind hint;
    std::optional<std::string_view> checked;
  };
  const Case cases[] = {
      {"wav", wave, FileKind::Wav, "wave"},
      {"flac named wav", cat({zeros(7), flac_header()}), FileKind::Wav, "flac"},
      {"mp4", mp4, FileKind::Mp4, "isomp4"},
      {"adts hint, mp4 inside", mp4, FileKind::Adts, "isomp4"},
      // An unknown hint tries CAF, MP4, FLAC and RIFF at each position; RIFF wants WAVE behind it.
      {"unknown", cat({text("RIFF"), zeros(4), text("AVI "), text("caff"), zeros(8)}), FileKind::Unknown, "caf"},
      // AIFF, Ogg and MPEG audio hints go straight to the locator.
      {"aiff hint", cat({zeros(3), flac_header()}), FileKind::Aiff, "flac"},
      {"mpeg hint, raw stream", repeat(mp3_frame(), 3), FileKind::MpegAudio, std::nullopt},
      {"nothing found", zeros(64), FileKind::Ogg, std::nullopt},
  };
  for (const auto& c : cases) {
    const auto checks = check_container_sizes(c.data, 0, c.hint);
    ASSERT_TRUE(checks) << c.name << ": " << fmt_audio_error(checks.error());
    EXPECT_EQ(checks->checked, c.checked) << c.name;
    EXPECT_EQ(checks->flac.has_value(), c.checked == "flac") << c.name;
  }
  // The checks of what the locator found run as if the hint had named it.
  Bytes bad_flac = cat({zeros(7), text("fLaC"), Bytes{0x84, 0, 0, 8}, Bytes{100, 0, 0, 0}, zeros(4)});
  const auto refused = check_container_sizes(bad_flac, 0, FileKind::Wav);
  ASSERT_FALSE(refused);
  EXPECT_EQ(fmt_audio_error(refused.error()), "malformed audio: a FLAC metadata field is larger than its block");
}

// One Ogg page of stream `serial` holding `lacing` over `body`; no checksum (nothing here reads it).
Bytes ogg_page(std::uint32_t serial, std::uint8_t flags, std::uint64_t granule, const Bytes& lacing, const Bytes& body) {
  Bytes b = text("OggS");
  b.push_back(0);
  b.push_back(flags);
  for (int i = 0; i < 8; ++i) b.push_back(static_cast<std::uint8_t>(granule >> (8 * i)));
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(serial >> (8 * i)));
  b.insert(b.end(), 8, 0);  // sequence number and checksum
  b.push_back(static_cast<std::uint8_t>(lacing.size()));
  return cat({b, lacing, body});
}

// A FLAC VORBIS_COMMENT metadata block naming `mask`, 300 bytes long so that it spans two pages.
Bytes comment_block(std::string_view mask) {
  const std::string comment = "WAVEFORMATEXTENSIBLE_CHANNEL_MASK=" + std::string(mask);
  Bytes body = {3, 0, 0, 0, 'a', 'b', 'c', 1, 0, 0, 0, static_cast<std::uint8_t>(comment.size()), 0, 0, 0};
  body.insert(body.end(), comment.begin(), comment.end());
  body.resize(296, 0);
  return cat({Bytes{0x84, 0, 1, 40}, body});
}

TEST(OggPages, StreamsAndTheirHeaderPackets) {
  const auto block = comment_block("0x600");
  const Bytes head(block.begin(), block.begin() + 255);
  const Bytes tail(block.begin() + 255, block.end());
  const Bytes file = cat({
      ogg_page(7, 0x02, 0, {8}, text("fishead\0"sv)),
      ogg_page(9, 0x02, 0, {9}, text("\x7F" "FLAC\x01\x00\x00\x01"sv)),
      ogg_page(9, 0x00, 0, {255}, head),
      ogg_page(9, 0x01, 0, {45}, tail),
      ogg_page(7, 0x04, 0, {0}, {}),
      ogg_page(9, 0x00, 4096, {3}, Bytes{0xFF, 0xF8, 0}),
      Bytes(10, 0xEE),  // never reached: every stream has passed its headers
  });
  const auto streams = media::parse_ogg_pages(file);
  ASSERT_TRUE(streams) << streams.error();
  ASSERT_EQ(streams->size(), 2u);
  EXPECT_EQ((*streams)[0].codec, media::OggCodec::Skeleton);
  EXPECT_EQ((*streams)[1].serial, 9u);
  EXPECT_EQ((*streams)[1].codec, media::OggCodec::Flac);
  ASSERT_EQ((*streams)[1].header_packets.size(), 2u);
  EXPECT_EQ((*streams)[1].header_packets[1], block);
  // The skeleton carries no audio and gets no entry.
  EXPECT_EQ(ogg_flac_channel_masks(*streams), (std::vector<OggChannelMask>{{9, true, 0x600}}));

  const std::pair<Bytes, std::string> refusals[] = {
      {Bytes(file.begin(), file.begin() + 20), "truncated Ogg page at 0"},
      {cat({ogg_page(7, 0x02, 0, {8}, text("fishead\0"sv)), text("junk")}), "truncated Ogg page at 36"},
      {cat({ogg_page(7, 0x02, 0, {8}, text("fishead\0"sv)), zeros(30)}), "no Ogg page at 36"},
      {cat({text("OggS"), Bytes{1}, zeros(30)}), "Ogg page version 1 at 0"},
  };
  for (const auto& [bytes, sentence] : refusals) EXPECT_EQ(media::parse_ogg_pages(bytes).error(), sentence);
}

TEST(OggPages, TrackMaskFromTheStreamOrTheChannelCount) {
  const std::vector<OggChannelMask> masks = {{1, true, 0x600}, {2, false, 0}, {3, true, 0x40000}, {4, true, 0x7}};
  struct Case {
    std::uint32_t serial;
    std::uint32_t channels;
    std::uint32_t mask;
  };
  const Case cases[] = {
      {1, 2, 0x600}, {2, 6, 0x60F}, {2, 5, 0x607}, {9, 12, 0x2D63F}, {9, 9, 0},
      {3, 1, 0},     // a mask past the known speakers names none
      {4, 2, 0},     // three speakers for two channels
      {1, 3, 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ogg_flac_track_mask(masks, c.serial, c.channels), c.mask) << c.serial << "/" << c.channels;
}

TEST(OggPages, FlacFilesMadeByTheFlacToolKeepTheirMask) {
  // Both name their masks in their comments (0x600 and 0x3F), which the decoding library alone
  // would not use.
  const auto side = data_file("side.oga");
  const auto streams = media::parse_ogg_pages(side);
  ASSERT_TRUE(streams) << streams.error();
  const auto masks = ogg_flac_channel_masks(*streams);
  ASSERT_EQ(masks.size(), 1u);
  EXPECT_TRUE(masks[0].has_mask);
  EXPECT_EQ(masks[0].mask, 0x600u);
  const std::pair<const char*, std::uint32_t> files[] = {{"side", 0x600}, {"six", 0x3F}};
  for (const auto& [name, mask] : files) {
    const auto ogg = decode_audio_file(data_file(std::string(name) + ".oga"), std::nullopt);
    ASSERT_TRUE(ogg) << name << ": " << fmt_audio_error(ogg.error());
    EXPECT_EQ(ogg->info.container, FileKind::Ogg) << name;
    EXPECT_EQ(ogg->info.channel_mask, mask) << name;
    const auto wav = decode_audio_file(data_file(std::string(name) + ".wav"), std::nullopt);
    ASSERT_TRUE(wav) << name;
    EXPECT_EQ(ogg->buffer, wav->buffer) << name;
  }
}

}  // namespace
}  // namespace tessaphon::audio

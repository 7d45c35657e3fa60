#include "tessaphon/audio/audio_read.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "tessaphon/audio/wav_header.hpp"

namespace tessaphon::audio {
namespace {

using Bytes = std::vector<std::uint8_t>;

void put_u16(Bytes& b, std::uint32_t v) {
  b.push_back(static_cast<std::uint8_t>(v));
  b.push_back(static_cast<std::uint8_t>(v >> 8));
}
void put_u32(Bytes& b, std::uint32_t v) {
  put_u16(b, v & 0xFFFF);
  put_u16(b, v >> 16);
}
void put_id(Bytes& b, const char* id) { b.insert(b.end(), id, id + 4); }
void put_chunk(Bytes& b, const char* id, const Bytes& body, std::optional<std::uint32_t> declared = {}) {
  put_id(b, id);
  put_u32(b, declared.value_or(static_cast<std::uint32_t>(body.size())));
  b.insert(b.end(), body.begin(), body.end());
  if (body.size() % 2 == 1) b.push_back(0);
}
Bytes fmt_body(std::uint16_t tag, std::uint16_t channels, std::uint32_t rate, std::uint16_t bits) {
  Bytes f;
  put_u16(f, tag);
  put_u16(f, channels);
  put_u32(f, rate);
  put_u32(f, rate * channels * ((bits + 7) / 8));
  put_u16(f, channels * ((bits + 7) / 8));
  put_u16(f, bits);
  return f;
}
// A RIFF file of the given chunks, its size field right unless told otherwise.
Bytes riff(const std::vector<std::pair<const char*, Bytes>>& chunks, std::optional<std::uint32_t> riff_size = {},
           const char* magic = "RIFF") {
  Bytes body;
  put_id(body, "WAVE");
  for (const auto& [id, chunk] : chunks) put_chunk(body, id, chunk);
  Bytes file;
  put_id(file, magic);
  put_u32(file, riff_size.value_or(static_cast<std::uint32_t>(body.size())));
  file.insert(file.end(), body.begin(), body.end());
  return file;
}

TEST(WavRead, ReadsWhatTheHeaderWriterWrites) {
  WavHeaderArgs args;
  args.channels = 2;
  args.sample_rate = 44100;
  args.bits_per_sample = 16;
  auto file = *build_wav_header(args, 3);
  const std::int16_t samples[] = {0, -32768, 16384, 32767, -1, 1};
  for (const auto s : samples) put_u16(file, static_cast<std::uint16_t>(s));

  const auto info = audio_file_info(file, "wav");
  ASSERT_TRUE(info.has_value()) << fmt_audio_error(info.error());
  EXPECT_EQ(info->frames, 3u);
  EXPECT_EQ(info->sample_rate, 44100u);
  EXPECT_EQ(info->channels, 2);
  EXPECT_EQ(info->channel_mask, 0x3u);

  const auto decoded = decode_audio_file(file, "wav");
  ASSERT_TRUE(decoded.has_value()) << fmt_audio_error(decoded.error());
  EXPECT_EQ(decoded->buffer.sample_rate, 44100u);
  ASSERT_EQ(decoded->buffer.planes.size(), 2u);
  EXPECT_EQ(decoded->buffer.planes[0], (std::vector<float>{0.0f, 0.5f, -1.0f / 32768}));
  EXPECT_EQ(decoded->buffer.planes[1], (std::vector<float>{-1.0f, 32767.0f / 32768, 1.0f / 32768}));

  // Float samples of the float writer's layout, with the values no sample may take made silent.
  args.channels = 1;
  args.bits_per_sample = 32;
  args.is_float = true;
  auto floats = *build_wav_header(args, 4);
  for (const float f : {0.25f, std::numeric_limits<float>::infinity(), std::nanf(""), -2.0f}) {
    std::uint32_t bits;
    std::memcpy(&bits, &f, 4);
    put_u32(floats, bits);
  }
  EXPECT_EQ(decode_audio_file(floats, "wav")->buffer.planes[0], (std::vector<float>{0.25f, 0.0f, 0.0f, -2.0f}));
}

TEST(WavRead, IntegerSamplesAreScaledByTheirContainer) {
  struct Case {
    std::uint16_t bits;
    Bytes data;
    float value;
  };
  const Case cases[] = {
      {8, {0x80}, 0.0f},
      {8, {0x00}, -1.0f},
      {24, {0xFF, 0xFF, 0x7F}, 8388607.0f / 8388608.0f},
      {24, {0x00, 0x00, 0x80}, -1.0f},
      {12, {0x00, 0x80}, -1.0f},  // 12 bits in 2 bytes read as 16-bit samples
      {32, {0x00, 0x00, 0x00, 0x40}, 0.5f},
  };
  for (const auto& c : cases) {
    const auto decoded = decode_audio_file(riff({{"fmt ", fmt_body(1, 1, 8000, c.bits)}, {"data", c.data}}), {});
    ASSERT_TRUE(decoded.has_value()) << c.bits;
    EXPECT_EQ(decoded->buffer.planes.at(0).at(0), c.value) << c.bits;
  }
}

TEST(WavRead, DataLengthRules) {
  const auto fmt = fmt_body(1, 1, 8000, 16);
  // An unpatched data size followed by a LIST chunk that ends the file: no samples.
  const Bytes empty_then_list = riff({{"fmt ", fmt}, {"data", {}}, {"LIST", Bytes(6, 'x')}});
  EXPECT_EQ(audio_file_info(empty_then_list, {})->frames, 0u);
  // An unpatched size with samples after it and a stale RIFF size: the samples run to the end.
  Bytes unpatched = riff({{"fmt ", fmt}, {"data", {}}}, 4);
  unpatched.insert(unpatched.end(), {1, 0, 2, 0, 3, 0});
  EXPECT_EQ(audio_file_info(unpatched, {})->frames, 3u);
  // A data chunk declaring more than the file holds is clipped to the file.
  Bytes clipped = riff({{"fmt ", fmt}});
  put_id(clipped, "data");
  put_u32(clipped, 1000);
  clipped.insert(clipped.end(), {1, 0, 2, 0});
  EXPECT_EQ(audio_file_info(clipped, {})->frames, 2u);
  // RF64: the data size comes from ds64, clipped to the file.
  Bytes ds64;  // RIFF size, data size 4, sample count, table length
  for (const std::uint32_t word : {0u, 0u, 4u, 0u, 0u, 0u, 0u}) put_u32(ds64, word);
  Bytes rf64 = riff({{"ds64", ds64}, {"fmt ", fmt}}, 0xFFFFFFFF, "RF64");
  put_id(rf64, "data");
  put_u32(rf64, 0xFFFFFFFF);
  rf64.insert(rf64.end(), {1, 0, 2, 0, 3, 0, 4, 0});
  EXPECT_EQ(audio_file_info(rf64, {})->frames, 2u);
}

TEST(WavRead, Refusals) {
  const auto fmt = fmt_body(1, 1, 8000, 16);
  Bytes eleven = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V'};
  struct Case {
    const char* what;
    Bytes file;
    std::string message;
  };
  const Case cases[] = {
      // Without the WAVE magic the own reader declines and nothing else knows the bytes.
      {"short", eleven, "unsupported audio: no supported container found"},
      {"not wave", riff({{"fmt ", fmt}}, {}, "FORM"), "unsupported audio: no supported container found"},
      {"no fmt", riff({{"data", {0, 0}}}), "malformed audio: WAV has no fmt chunk"},
      {"no data", riff({{"fmt ", fmt}}), "malformed audio: WAV has no data chunk"},
      {"short fmt", riff({{"fmt ", Bytes(10, 1)}, {"data", {}}}), "malformed audio: fmt chunk too short"},
      {"no channels", riff({{"fmt ", fmt_body(1, 0, 8000, 16)}, {"data", {}}}),
       "malformed audio: WAV declares zero channels"},
      {"no rate", riff({{"fmt ", fmt_body(1, 1, 0, 16)}, {"data", {}}}),
       "malformed audio: WAV declares a zero sample rate"},
      {"float 24", riff({{"fmt ", fmt_body(3, 1, 8000, 24)}, {"data", {}}}),
       "unsupported audio: WAV format 3 with 24 bits per sample"},
  };
  for (const auto& c : cases) {
    const auto decoded = decode_audio_file(c.file, {});
    ASSERT_FALSE(decoded.has_value()) << c.what;
    EXPECT_EQ(fmt_audio_error(decoded.error()), c.message) << c.what;
  }

  // The declared size is checked against the limit before anything is decoded.
  const auto big = riff({{"fmt ", fmt_body(1, 2, 8000, 16)}, {"data", Bytes(400, 0)}});
  const auto refused = decode_audio_file(big, {}, DecodeOptions{std::nullopt, 199});
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(fmt_audio_error(refused.error()), "audio too large: 200 samples exceeds the decode limit");
  EXPECT_TRUE(decode_audio_file(big, {}, DecodeOptions{std::nullopt, 200}).has_value());
}

}  // namespace
}  // namespace tessaphon::audio

// Files made by sox, flac, lame and ffmpeg, read through the front and compared with those
// tools' own decodes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tessaphon/audio/audio_read.hpp"
#include "tessaphon/audio/encode_audio_file.hpp"

namespace tessaphon::audio {
namespace {

std::vector<std::uint8_t> data_file(const std::string& name) {
  std::ifstream in(std::string(TESSAPHON_TEST_DATA) + "/" + name, std::ios::binary);
  EXPECT_TRUE(in) << name;
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<float> floats_of(const std::vector<std::uint8_t>& bytes) {
  std::vector<float> values(bytes.size() / 4);
  std::memcpy(values.data(), bytes.data(), values.size() * 4);
  return values;
}

float largest_difference(const DecodedAudio& decoded, const DecodedAudio& reference) {
  float largest = 0.0f;
  for (std::size_t c = 0; c < reference.buffer.planes.size(); ++c)
    for (std::size_t i = 0; i < reference.info.frames; ++i)
      largest = std::max(largest, std::fabs(decoded.buffer.planes[c][i] - reference.buffer.planes[c][i]));
  return largest;
}

TEST(ReadingFront, ToolFilesDecodeWithTheirExactLengthAndFormat) {
  struct Case {
    const char* file;
    FileKind container;
    std::uint8_t codec;
    SampleFormat format;
    std::uint16_t channels;
    std::uint32_t mask;
    std::uint64_t frames;
    float tolerance;  // against the 16-bit WAV the lossless files were made from
  };
  const Case cases[] = {
      {"tone.wav", FileKind::Wav, codec::kPcm, SampleFormat::I16, 2, 0x3, 1103, 0.0f},
      {"tone.aiff", FileKind::Aiff, codec::kPcm, SampleFormat::I24, 2, 0x3, 1103, 0.0f},
      {"tone.flac", FileKind::Flac, codec::kFlac, SampleFormat::I16, 2, 0x3, 1103, 0.0f},
      {"tone.caf", FileKind::Caf, codec::kPcm, SampleFormat::I16, 2, 0x3, 1103, 0.0f},
      {"alac.m4a", FileKind::Mp4, codec::kAlac, SampleFormat::I16, 2, 0x3, 1103, 0.0f},
      // A-law keeps about 12 bits near full scale.
      {"alaw.wav", FileKind::Wav, codec::kALaw, SampleFormat::U8, 2, 0x0, 1103, 0.02f},
      {"tone.oga", FileKind::Ogg, codec::kFlac, SampleFormat::I16, 1, 0x4, 2205, -1.0f},
      // Gapless: the encoder's priming and padding are gone (0.1 s at 22050 Hz).
      {"tone.mp3", FileKind::MpegAudio, codec::kMpegLayer3, SampleFormat::Coded, 1, 0x4, 2205, -1.0f},
      {"tone.m4a", FileKind::Mp4, codec::kAac, SampleFormat::Coded, 1, 0x4, 2205, -1.0f},
  };
  const auto reference = decode_audio_file(data_file("tone.wav"), "wav");
  ASSERT_TRUE(reference);
  for (const auto& c : cases) {
    const auto bytes = data_file(c.file);
    const auto decoded = decode_audio_file(bytes, std::nullopt);
    ASSERT_TRUE(decoded) << c.file << ": " << fmt_audio_error(decoded.error());
    EXPECT_EQ(decoded->info.container, c.container) << c.file;
    EXPECT_EQ(decoded->info.codec, c.codec) << c.file;
    EXPECT_EQ(decoded->info.sample_format, c.format) << c.file;
    EXPECT_EQ(decoded->info.channels, c.channels) << c.file;
    EXPECT_EQ(decoded->info.channel_mask, c.mask) << c.file;
    EXPECT_EQ(decoded->info.sample_rate, 22050u) << c.file;
    EXPECT_EQ(decoded->info.frames, c.frames) << c.file;
    ASSERT_EQ(decoded->buffer.planes.size(), c.channels) << c.file;
    for (const auto& plane : decoded->buffer.planes) EXPECT_EQ(plane.size(), c.frames) << c.file;
    if (c.tolerance >= 0.0f) EXPECT_LE(largest_difference(*decoded, *reference), c.tolerance) << c.file;
    // Describing agrees with decoding.
    const auto info = audio_file_info(bytes, std::nullopt);
    ASSERT_TRUE(info) << c.file;
    EXPECT_EQ(info->frames, c.frames) << c.file;
    EXPECT_EQ(info->channels, c.channels) << c.file;
  }
}

TEST(ReadingFront, LossySamplesMatchTheReferenceDecoders) {
  // tone.mp3.f32 is mpg123's gapless decode; tone.m4a.f32 is ffmpeg's, which keeps the AAC
  // padding at the end, so only its first 2205 frames are the stream.
  for (const auto* name : {"tone.mp3", "tone.m4a"}) {
    const auto decoded = decode_audio_file(data_file(name), std::nullopt);
    ASSERT_TRUE(decoded) << name;
    const auto reference = floats_of(data_file(std::string(name) + ".f32"));
    const auto& plane = decoded->buffer.planes.at(0);
    ASSERT_LE(plane.size(), reference.size()) << name;
    float largest = 0.0f;
    for (std::size_t i = 0; i < plane.size(); ++i) largest = std::max(largest, std::fabs(plane[i] - reference[i]));
    EXPECT_LE(largest, 1e-4f) << name;
  }
}

TEST(ReadingFront, ExtensionDecidesOnlyWhenTheContentSaysNothing) {
  // Raw a-law bytes without a header are not audio the library can name, whatever they are called.
  const std::vector<std::uint8_t> noise(64, 0x55);
  const auto refused = decode_audio_file(noise, "wav");
  ASSERT_FALSE(refused);
  EXPECT_EQ(fmt_audio_error(refused.error()), "unsupported audio: no supported container found");
  // A WAV file with the wrong extension is still read as WAV.
  const auto wav = decode_audio_file(data_file("tone.wav"), "mp3");
  ASSERT_TRUE(wav);
  EXPECT_EQ(wav->info.container, FileKind::Wav);
}

TEST(ReadingFront, TrackOtherThanTheFirstOfASingleStreamFileIsRefused) {
  for (const auto* name : {"tone.wav", "tone.aiff", "tone.mp3", "tone.aac", "tone.ac3"}) {
    const auto bytes = data_file(name);
    const auto refused = decode_audio_file(bytes, std::nullopt, DecodeOptions{1, kDecodeLimit});
    ASSERT_FALSE(refused) << name;
    EXPECT_EQ(fmt_audio_error(refused.error()), "unsupported audio: no audio track 1: the file has one") << name;
    EXPECT_TRUE(decode_audio_file(bytes, std::nullopt, DecodeOptions{0, kDecodeLimit})) << name;
  }
}

TEST(ReadingFront, DeclaredLengthOverTheLimitIsRefusedBeforeDecoding) {
  // FLAC declares its length in STREAMINFO and an MP3's frames with its LAME record give it; an
  // Ogg stream's length is not declared, so only the decoded total counts there.
  const auto flac = decode_audio_file(data_file("tone.flac"), std::nullopt, DecodeOptions{std::nullopt, 2205});
  ASSERT_FALSE(flac);
  EXPECT_EQ(fmt_audio_error(flac.error()), "audio too large: 2206 samples exceeds the decode limit");
  const auto mp3 = decode_audio_file(data_file("tone.mp3"), std::nullopt, DecodeOptions{std::nullopt, 2204});
  ASSERT_FALSE(mp3);
  EXPECT_EQ(fmt_audio_error(mp3.error()), "audio too large: 2205 samples exceeds the decode limit");
  EXPECT_TRUE(decode_audio_file(data_file("tone.mp3"), std::nullopt, DecodeOptions{std::nullopt, 2205}));
  const auto ogg = decode_audio_file(data_file("tone.oga"), std::nullopt, DecodeOptions{std::nullopt, 2204});
  ASSERT_FALSE(ogg);
  EXPECT_EQ(fmt_audio_error(ogg.error()), "audio too large: decoded audio exceeds the decode limit");
}

TEST(ReadingFront, WrittenFilesReadBack) {
  AudioBuffer buffer{{{0.5f, -0.25f, 0.0f, 1.0f, -1.0f}, {0.125f, 0.0f, -0.5f, 0.75f, 0.0f}}, 44100};
  struct Case {
    OutputFormat format;
    BitDepth depth;
    FileKind kind;
    float tolerance;
  };
  const Case cases[] = {
      {OutputFormat::Wav, BitDepth::Float32, FileKind::Wav, 0.0f},
      {OutputFormat::Wav, BitDepth::Int24, FileKind::Wav, 1.0f / (1 << 23)},
      {OutputFormat::Aiff, BitDepth::Int16, FileKind::Aiff, 1.0f / (1 << 15)},
      {OutputFormat::Aiff, BitDepth::Float32, FileKind::Aiff, 0.0f},
      {OutputFormat::Flac, BitDepth::Int16, FileKind::Flac, 1.0f / (1 << 15)},
      {OutputFormat::Flac, BitDepth::Int24, FileKind::Flac, 1.0f / (1 << 23)},
  };
  for (const auto& c : cases) {
    EncodeOptions options;
    options.format = c.format;
    options.bit_depth = c.depth;
    const auto bytes = encode_audio_file(buffer, options);
    ASSERT_TRUE(bytes);
    const auto decoded = decode_audio_file(*bytes, std::nullopt);
    ASSERT_TRUE(decoded) << fmt_audio_error(decoded.error());
    EXPECT_EQ(decoded->info.container, c.kind);
    ASSERT_EQ(decoded->info.frames, 5u);
    for (std::size_t ch = 0; ch < 2; ++ch)
      for (std::size_t i = 0; i < 5; ++i)
        EXPECT_NEAR(decoded->buffer.planes[ch][i], buffer.planes[ch][i], c.tolerance)
            << static_cast<int>(c.format) << " " << static_cast<int>(c.depth);
  }
}

TEST(ReadingFront, LongFileDecodesIntoPlanesMappedUpFront) {
  // Eight megabytes of output: long enough for the planes' pages to be mapped before decoding.
  constexpr std::size_t kLong = 1 << 20;
  AudioBuffer buffer{{std::vector<float>(kLong), std::vector<float>(kLong)}, 48000};
  for (std::size_t i = 0; i < kLong; ++i) {
    buffer.planes[0][i] = static_cast<float>(static_cast<int>(i % 4001) - 2000) / 4096.0f;
    buffer.planes[1][i] = static_cast<float>(static_cast<int>(i % 777) - 388) / 1024.0f;
  }
  EncodeOptions options;
  options.format = OutputFormat::Wav;
  options.bit_depth = BitDepth::Float32;
  const auto bytes = encode_audio_file(buffer, options);
  ASSERT_TRUE(bytes);
  const auto decoded = decode_audio_file(*bytes, std::nullopt);
  ASSERT_TRUE(decoded) << fmt_audio_error(decoded.error());
  EXPECT_EQ(decoded->buffer, buffer);
}

}  // namespace
}  // namespace tessaphon::audio

namespace tessaphon::audio {
namespace {

TEST(ReadingFront, CompressedStreamsAndTracksOpenWithTheOwnReaders) {
  struct Case {
    const char* file;
    bool native;
  };
  const Case cases[] = {
      {"tone.mp3", true}, {"tone.aac", true}, {"tone.m4a", true}, {"alac.m4a", true},
      // The general decoding library reads these.
      {"tone.flac", false}, {"tone.caf", false}, {"tone.oga", false},
  };
  for (const auto& c : cases) {
    const auto bytes = data_file(c.file);
    const auto reader = open_audio(ByteSource::borrowed(bytes), std::nullopt);
    ASSERT_TRUE(reader) << c.file;
    EXPECT_EQ(reader->native(), c.native) << c.file;
    if (c.native) EXPECT_TRUE(reader->frames_known()) << c.file;
  }
}

TEST(ReadingFront, AnMp4CutShortIsRefusedBeforeAnythingIsDecoded) {
  const auto whole = data_file("tone.m4a");
  // This file holds ftyp, free, mdat (36 to 825) and moov: without its mdat, the movie points at
  // samples past the end of what is left.
  std::vector<std::uint8_t> bytes(whole.begin(), whole.begin() + 36);
  bytes.insert(bytes.end(), whole.begin() + 825, whole.end());
  const auto decoded = decode_audio_file(bytes, std::nullopt);
  ASSERT_FALSE(decoded);
  EXPECT_EQ(fmt_audio_error(decoded.error()), "malformed audio: MP4 sample is larger than the file");
}

}  // namespace
}  // namespace tessaphon::audio

namespace tessaphon::audio {
namespace {

TEST(ReadingFront, UnsupportedFilesAreExplainedByTheOwnDemuxerWhereItCan) {
  const std::vector<std::uint8_t> ftyp_only = {0, 0, 0, 16, 'f', 't', 'y', 'p', 'M', '4', 'A', ' ', 0, 0, 0, 0};
  struct Case {
    const char* what;
    std::vector<std::uint8_t> bytes;
    FileKind kind;
    bool explained;
    std::string reason;  // when it is known exactly
  };
  const Case cases[] = {
      {"no movie box", ftyp_only, FileKind::Mp4, true, "no moov box found"},
      {"a whole MP4 file", data_file("tone.m4a"), FileKind::Mp4, false, ""},
      {"not an MP4 file at all", {1, 2, 3, 4, 5, 6, 7, 8}, FileKind::Unknown, false, ""},
      // The content decides over the kind the caller guessed.
      {"WAV content named as MP4", data_file("tone.wav"), FileKind::Mp4, false, ""},
  };
  for (const auto& c : cases) {
    const auto reason = explain_unsupported(ByteSource::borrowed(c.bytes), c.kind);
    ASSERT_EQ(reason.has_value(), c.explained) << c.what;
    if (reason && !c.reason.empty()) EXPECT_EQ(*reason, c.reason) << c.what;
  }
}

}  // namespace
}  // namespace tessaphon::audio

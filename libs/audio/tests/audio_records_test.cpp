// The shared records: error sentences, byte-source reads and file-kind detection.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "tessaphon/audio/audio_error.hpp"
#include "tessaphon/audio/byte_source.hpp"
#include "tessaphon/audio/fallback_library.hpp"
#include "tessaphon/audio/file_kind.hpp"

extern "C" {
#include <libavutil/error.h>
}

namespace tessaphon::audio {
namespace {

using Bytes = std::vector<std::uint8_t>;
using namespace std::literals;

Bytes text_bytes(std::string_view text) { return Bytes(text.begin(), text.end()); }

TEST(AudioError, EverySentence) {
  const host::IoError denied{host::IoErrorKind::PermissionDenied, "Permission denied (os error 13)", 13};
  struct Case {
    AudioError error;
    const char* sentence;
  };
  const Case cases[] = {
      {AudioError::unsupported("no decodable audio track"), "unsupported audio: no decodable audio track"},
      {AudioError::malformed("track vanished"), "malformed audio: track vanished"},
      {AudioError::too_large("decoded audio exceeds the decode limit"),
       "audio too large: decoded audio exceeds the decode limit"},
      {AudioError::encode_failed("too many channels for AIFF"), "audio encode failed: too many channels for AIFF"},
      {AudioError::io(denied), "audio I/O failed: Permission denied (os error 13)"},
      {audio_error_from_io(ReadFailure{denied, false}), "audio I/O failed: Permission denied (os error 13)"},
      {audio_error_from_io(ReadFailure{{host::IoErrorKind::Other, "short read", std::nullopt}, true}),
       "malformed audio: short read"},
      {decoded_alloc_error(), "audio too large: cannot allocate decoded audio"},
      {too_many_channels_error(), "unsupported audio: too many channels"},
      {encoder_failed_error(),
       "audio encode failed: the stream encoder already failed on an earlier write; its output is incomplete"},
      // The decoding library: refusals keep its short text, everything else is a broken file.
      {audio_error_from_library(AVERROR_DECODER_NOT_FOUND), "unsupported audio: Decoder not found"},
      {audio_error_from_library(AVERROR(ENOMEM)), "audio too large: Cannot allocate memory"},
      {audio_error_from_library(AVERROR_INVALIDDATA),
       "malformed audio: decoding library: Invalid data found when processing input"},
  };
  for (const auto& c : cases) EXPECT_EQ(fmt_audio_error(c.error), c.sentence);
  EXPECT_EQ(audio_error_from_io(ReadFailure{denied, false}).kind, AudioErrorKind::Io);
}

// A shared input that counts what it is asked for.
class CountingInput final : public RandomAccessInput {
 public:
  explicit CountingInput(Bytes bytes) : bytes_(std::move(bytes)) {}
  std::uint64_t len() const override { return bytes_.size(); }
  std::expected<void, ReadFailure> read_exact_at(std::uint64_t offset, std::span<std::uint8_t> buffer) const override {
    ++reads;
    if (offset + buffer.size() > bytes_.size())
      return std::unexpected(ReadFailure{{host::IoErrorKind::Other, "input ended", std::nullopt}, true});
    std::copy_n(bytes_.begin() + static_cast<std::ptrdiff_t>(offset), buffer.size(), buffer.begin());
    return {};
  }
  mutable int reads = 0;

 private:
  Bytes bytes_;
};

TEST(ByteSource, RangesAreCheckedBeforeAnyBufferIsMade) {
  const Bytes data = {1, 2, 3, 4, 5, 6, 7, 8};
  const auto input = std::make_shared<CountingInput>(data);
  const ByteSource sources[] = {ByteSource::borrowed(data), ByteSource::shared(input)};
  for (const auto& source : sources) {
    EXPECT_EQ(read_exact_to_vec(source, 8, 0).value(), Bytes{});
    EXPECT_EQ(read_exact_to_vec(source, 5, 3).value(), (Bytes{6, 7, 8}));
    // Past the end, wrapping offsets and counts no file could hold all fail the same way, and a
    // length field of 2^64 - 1 never reaches the allocator.
    for (const auto& [offset, count] : {std::pair<std::uint64_t, std::uint64_t>{5, 4},
                                        {std::numeric_limits<std::uint64_t>::max() - 1, 4},
                                        {0, std::numeric_limits<std::uint64_t>::max()}}) {
      const auto read = read_exact_to_vec(source, offset, count);
      ASSERT_FALSE(read);
      EXPECT_EQ(fmt_audio_error(read.error()), "malformed audio: read past end of byte source");
      EXPECT_FALSE(read_up_to_vec(source, offset, count));
    }
  }
  EXPECT_EQ(input->reads, 2);  // only the two reads that fit went to the input
  const auto borrowed = read_source_to_memory(sources[0]);
  ASSERT_TRUE(borrowed);
  EXPECT_EQ(borrowed->view.data(), data.data());  // no copy
  const auto owned = read_source_to_memory(sources[1]);
  ASSERT_TRUE(owned);
  EXPECT_EQ(owned->owned, data);
}

TEST(FileKind, ContentFirstThenExtension) {
  Bytes id3 = text_bytes("ID3"sv);
  id3.insert(id3.end(), {4, 0, 0, 0, 0, 0, 2, 0, 0});  // 2-byte body
  const auto after_tag = [&](Bytes rest) {
    Bytes file = id3;
    file.insert(file.end(), rest.begin(), rest.end());
    return file;
  };
  Bytes long_tag = id3;
  long_tag[8] = 0x7F;  // a tag longer than the bytes at hand
  struct Case {
    Bytes head;
    std::optional<std::string_view> extension;
    FileKind kind;
  };
  const Case cases[] = {
      {text_bytes("RIFF\0\0\0\0WAVEfmt "sv), std::nullopt, FileKind::Wav},
      {text_bytes("RF64\0\0\0\0WAVE"sv), std::nullopt, FileKind::Wav},
      {text_bytes("FORM\0\0\0\0AIFC"sv), std::nullopt, FileKind::Aiff},
      {text_bytes("FORM\0\0\0\0XXXX"sv), "aif", FileKind::Aiff},
      {{0x1A, 0x45, 0xDF, 0xA3, 'x', 'w', 'e', 'b', 'm'}, std::nullopt, FileKind::WebM},
      {{0x1A, 0x45, 0xDF, 0xA3, 'x', 'x', 'x', 'x'}, std::nullopt, FileKind::Matroska},
      {text_bytes("\0\0\0\x18" "ftypqt  "sv), std::nullopt, FileKind::QuickTime},
      {text_bytes("\0\0\0\x18" "ftypM4A "sv), std::nullopt, FileKind::Mp4},
      {text_bytes("\0\0\0\x18" "ftyp"sv), std::nullopt, FileKind::Mp4},
      {after_tag(text_bytes("fLaC"sv)), std::nullopt, FileKind::Flac},
      {after_tag({0xFF, 0xF1, 0x50, 0x80}), std::nullopt, FileKind::Adts},
      {after_tag({0, 0, 0, 0}), std::nullopt, FileKind::MpegAudio},
      {long_tag, std::nullopt, FileKind::MpegAudio},
      {{0xFF, 0xF1, 0, 0}, std::nullopt, FileKind::Adts},
      {{0xFF, 0xE1, 0, 0}, std::nullopt, FileKind::Unknown},
      {{0xFF, 0xFB, 0, 0}, std::nullopt, FileKind::MpegAudio},
      {{0x0B, 0x77, 0, 0}, std::nullopt, FileKind::Ac3},
      {text_bytes("OggS"sv), std::nullopt, FileKind::Ogg},
      {text_bytes("caff"sv), std::nullopt, FileKind::Caf},
      {text_bytes("abc"sv), "WAV", FileKind::Wav},
      {text_bytes("abcd"sv), ".Opus", FileKind::Ogg},
      {text_bytes("abcd"sv), "rf64", FileKind::Wav},
      {text_bytes("abcd"sv), "m4", FileKind::Unknown},
      {text_bytes("abcd"sv), "", FileKind::Unknown},
      {text_bytes("abcd"sv), std::nullopt, FileKind::Unknown},
  };
  for (const auto& c : cases)
    EXPECT_EQ(to_text(detect_kind(c.head, c.extension)), to_text(c.kind))
        << std::string(c.head.begin(), c.head.end()) << " " << c.extension.value_or("-");
}

TEST(FileKind, WriterFormatFromExtension) {
  EXPECT_EQ(writer_format_from_extension(".BWF"), OutputFormat::Wav);
  EXPECT_EQ(writer_format_from_extension("aifc"), OutputFormat::Aiff);
  EXPECT_EQ(writer_format_from_extension("Flac"), OutputFormat::Flac);
  EXPECT_EQ(writer_format_from_extension("rf64"), std::nullopt);
  EXPECT_EQ(writer_format_from_extension("mp3"), std::nullopt);
}

}  // namespace
}  // namespace tessaphon::audio

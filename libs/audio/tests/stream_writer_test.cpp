#include "tessaphon/audio/stream_writer.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>

#include "bytes_view.hpp"
#include "stream_fixture.hpp"
#include "temp_folder.hpp"
#include "tessaphon/audio/aiff_header.hpp"

namespace tessaphon::audio {
namespace {

using namespace testing;

TEST(StreamWriter, OpeningRefusals) {
  struct Case {
    EncodeOptions settings;
    std::uint32_t rate;
    std::uint16_t channels;
    std::string message;
  };
  auto with_layout = [](EncodeOptions s, std::uint32_t mask, std::uint16_t count) {
    s.layout = ChannelLayout{mask, count};
    return s;
  };
  const auto wav = settings(OutputFormat::Wav, BitDepth::Int24);
  const auto aiff = settings(OutputFormat::Aiff, BitDepth::Int16);
  const auto flac = settings(OutputFormat::Flac, BitDepth::Int24);
  const Case cases[] = {
      {settings(OutputFormat::Mp3, BitDepth::Int16), 48000, 2,
       "unsupported audio: writing Mp3 needs the `mp3-encode` feature"},
      {settings(OutputFormat::Aac, BitDepth::Int16), 48000, 2,
       "unsupported audio: writing Aac needs the `aac-encode` feature"},
      {settings(OutputFormat::Alac, BitDepth::Int16), 48000, 2,
       "unsupported audio: writing Alac needs the `alac-encode` feature"},
      {settings(OutputFormat::Ac3, BitDepth::Int16), 48000, 2,
       "unsupported audio: writing Ac3 needs the `ac3-encode` feature"},
      {settings(OutputFormat::Eac3, BitDepth::Int16), 48000, 2,
       "unsupported audio: writing Eac3 needs the `eac3-encode` feature"},
      {settings(OutputFormat::Ogg, BitDepth::Int16), 48000, 2,
       "unsupported audio: writing Ogg needs the `vorbis-encode` feature"},
      {with_layout(wav, 0x3F, 6), 48000, 2,
       "audio encode failed: a 6-channel layout for 2 channels"},
      {wav, 48000, 0, "audio encode failed: buffer has no channels"},
      {aiff, 0, 2, "audio encode failed: sample rate is 0"},
      {flac, 0, 2, "audio encode failed: sample rate is 0"},
      {flac, 48000, 9, "unsupported audio: FLAC supports at most 8 channels, got 9"},
      {flac, 705600, 2, "unsupported audio: FLAC sample rate 705600 exceeds 655350 Hz"},
      {settings(OutputFormat::Flac, BitDepth::Float32), 48000, 2,
       "unsupported audio: FLAC cannot store 32-bit float samples"},
  };
  for (const auto& c : cases) {
    const auto writer = open_stream_writer(AudioSink::to_memory(), c.settings, c.rate, c.channels);
    ASSERT_FALSE(writer) << c.message;
    EXPECT_EQ(fmt_audio_error(writer.error()), c.message);
  }
}

TEST(StreamWriter, BlocksOfTheWrongShapeChangeNothing) {
  for (const auto format : {OutputFormat::Wav, OutputFormat::Aiff, OutputFormat::Flac}) {
    auto writer =
        open_stream_writer(AudioSink::to_memory(), settings(format, BitDepth::Int16), 48000, 3)
            .value();
    const std::vector<float> full(512, 0.25f), short_a(100), short_b(300);
    const std::span<const float> one[] = {full};
    EXPECT_EQ(fmt_audio_error(write_planar_block(writer, one, 512).error()),
              "audio encode failed: a block of 1 channels for a 3-channel file");
    const std::span<const float> ragged[] = {full, short_a, short_b};
    EXPECT_EQ(fmt_audio_error(write_planar_block(writer, ragged, 512).error()),
              "audio encode failed: 512 frames asked for, but a channel holds 100");
    const std::span<const float> good[] = {full, full, full};
    ASSERT_TRUE(write_planar_block(writer, good, 512));
    // Longer slices than the frame count are fine: only the frames asked for are written.
    ASSERT_TRUE(write_planar_block(writer, ragged, 100));
    EXPECT_EQ(std::visit([](const auto& s) { return s.frames_written; }, writer), 612u);
  }
}

struct WavCase {
  BitDepth depth;
  std::uint16_t channels;
  std::size_t frames;
  bool dither;
  std::vector<std::size_t> blocks;
};

TEST(StreamWriter, WavStreamedInBlocksReadsBack) {
  const WavCase cases[] = {
      {BitDepth::Int16, 2, 10000, false, {4096, 1, 777}},
      {BitDepth::Int16, 2, 10000, true, {10000}},
      {BitDepth::Int24, 1, 9999, true, {1000, 3}},  // odd data: a pad byte
      {BitDepth::Int32, 3, 5000, false, {4097}},
      {BitDepth::Float32, 2, 6000, false, {5, 4096}},
      {BitDepth::Int24, 2, 0, false, {1}},
  };
  TempFolder folder;
  for (const auto& c : cases) {
    const std::string what = std::to_string(bits_per_sample(c.depth)) + " bits, " +
                             std::to_string(c.channels) + " channels, " + std::to_string(c.frames) +
                             " frames";
    const std::string path = folder.file("take.wav");
    std::filesystem::remove(path);
    const Planes planes = test_signal(c.channels, c.frames);
    auto writer =
        open_stream_writer(file_sink(path), settings(OutputFormat::Wav, c.depth, c.dither),
                           48000, c.channels)
            .value();
    write_blocks(writer, planes, c.blocks);
    ASSERT_TRUE(finish_stream_writer(std::move(writer))) << what;

    const Bytes file = read_file(path);
    const std::uint16_t bits = bits_per_sample(c.depth);
    WavHeaderArgs args;
    args.channels = c.channels;
    args.sample_rate = 48000;
    args.bits_per_sample = bits;
    args.is_float = is_float(c.depth);
    const Bytes header = build_wav_header(args, c.frames).value();
    const Bytes samples =
        c.frames == 0 ? Bytes{} : packed(planes, {bits, is_float(c.depth), false}, bits, c.dither);
    const std::size_t pad = samples.size() & 1;
    ASSERT_EQ(file.size(), header.size() + samples.size() + pad) << what;
    EXPECT_EQ(Bytes(file.begin(), file.begin() + header.size()), header) << what;
    EXPECT_TRUE(std::equal(samples.begin(), samples.end(), file.begin() + header.size())) << what;
    EXPECT_EQ(le(file, 4, 4), file.size() - 8) << what;
    EXPECT_EQ(le(file, header.size() - 4, 4), samples.size()) << what;
    if (pad) {
      EXPECT_EQ(file.back(), 0) << what;
    }
  }
}

TEST(StreamWriter, AiffStreamedInBlocksReadsBack) {
  struct Case {
    BitDepth depth;
    std::uint16_t channels;
    std::size_t frames;
  };
  const Case cases[] = {
      {BitDepth::Int24, 1, 3},  // 9 bytes of samples: one pad byte
      {BitDepth::Int24, 1, 4},  // 12 bytes: none
      {BitDepth::Int16, 2, 9000},
      {BitDepth::Float32, 2, 5000},
  };
  TempFolder folder;
  for (const auto& c : cases) {
    const std::string path = folder.file("take.aif");
    std::filesystem::remove(path);
    const Planes planes = test_signal(c.channels, c.frames);
    auto writer = open_stream_writer(file_sink(path), settings(OutputFormat::Aiff, c.depth),
                                     44100, c.channels)
                      .value();
    write_blocks(writer, planes, {2, 4096});
    ASSERT_TRUE(finish_stream_writer(std::move(writer)));

    const Bytes file = read_file(path);
    const Bytes header = write_aiff(c.channels, 44100, c.depth, c.frames).value();
    const std::uint16_t bits = bits_per_sample(c.depth);
    const Bytes samples = packed(planes, {bits, is_float(c.depth), true}, bits, false);
    const std::size_t pad = samples.size() & 1;
    ASSERT_EQ(file.size(), header.size() + samples.size() + pad) << c.frames;
    EXPECT_EQ(Bytes(file.begin(), file.begin() + header.size()), header);
    EXPECT_TRUE(std::equal(samples.begin(), samples.end(), file.begin() + header.size()));
    EXPECT_EQ(be(file, 4, 4), file.size() - 8);
    if (pad) {
      EXPECT_EQ(file.back(), 0);
    }
  }
}

TEST(StreamWriter, HeaderIsWrittenWhereTheSinkStood) {
  AudioSink sink = AudioSink::to_memory();
  const Bytes prefix = {'p', 'r', 'e'};
  ASSERT_TRUE(audio_sink_write_all(sink, prefix));
  auto s = settings(OutputFormat::Wav, BitDepth::Int16);
  s.force_rf64 = true;
  auto writer = open_stream_writer(std::move(sink), s, 48000, 1).value();
  const Planes planes = test_signal(1, 100);
  write_blocks(writer, planes, {64});
  const Bytes out = finish_stream_writer(std::move(writer)).value().take_bytes();
  WavHeaderArgs args;
  args.channels = 1;
  args.sample_rate = 48000;
  args.force_rf64 = true;
  const Bytes header = build_wav_header(args, 100).value();
  ASSERT_EQ(out.size(), 3 + header.size() + 200);
  EXPECT_EQ(Bytes(out.begin(), out.begin() + 3), prefix);
  EXPECT_EQ(Bytes(out.begin() + 3, out.begin() + 3 + header.size()), header);
  EXPECT_EQ(text(out, 3, 4), "RF64");
}

TEST(StreamWriter, RoomChecksAndRefusedBlocksLeaveTheWriterUsable) {
  auto wav = open_stream_writer(AudioSink::to_memory(),
                                settings(OutputFormat::Wav, BitDepth::Int32), 48000, 2)
                 .value();
  EXPECT_TRUE(check_room_for_frames(wav, 1ull << 40));
  EXPECT_EQ(check_room_for_frames(wav, 1ull << 62).error(),
            AudioError::too_large("data size overflow"));

  auto aiff = open_stream_writer(AudioSink::to_memory(),
                                 settings(OutputFormat::Aiff, BitDepth::Int16), 48000, 1)
                  .value();
  EXPECT_TRUE(check_room_for_frames(aiff, 1000));
  EXPECT_EQ(check_room_for_frames(aiff, 1ull << 32).error(),
            AudioError::too_large("too many frames for AIFF"));
  EXPECT_EQ(check_room_for_frames(aiff, UINT64_MAX).error(),
            AudioError::too_large("too many frames for AIFF"));
  // Near the limit a block that would pass it is refused and nothing is written.
  std::get<AiffStream>(aiff).frames_written = 0x7FFFFFE0;
  const std::size_t before = std::get<AiffStream>(aiff).sink.bytes().size();
  const Planes planes = test_signal(1, 40);
  EXPECT_EQ(write_planar_block(aiff, slices(planes, 0, 40), 40).error(),
            AudioError::too_large("AIFF data exceeds 4 GiB"));
  EXPECT_EQ(std::get<AiffStream>(aiff).sink.bytes().size(), before);
  EXPECT_EQ(std::get<AiffStream>(aiff).frames_written, 0x7FFFFFE0u);
  EXPECT_TRUE(write_planar_block(aiff, slices(planes, 0, 4), 4));
}

TEST(StreamWriter, DiskFailureLatches) {
  for (const auto format : {OutputFormat::Wav, OutputFormat::Aiff, OutputFormat::Flac}) {
    // The header waits in the buffer; the first block overflows it onto a full disk.
    AudioSink sink =
        AudioSink::to_file(host::FileHandle(::open("/dev/full", O_WRONLY | O_CLOEXEC)), 4096);
    auto writer = open_stream_writer(std::move(sink), settings(format, BitDepth::Int16), 48000, 2);
    ASSERT_TRUE(writer) << to_text(format);
    const Planes planes = test_signal(2, 20000);
    const auto failed = write_planar_block(*writer, slices(planes, 0, 20000), 20000);
    ASSERT_FALSE(failed) << to_text(format);
    EXPECT_EQ(fmt_audio_error(failed.error()),
              "audio I/O failed: No space left on device (os error 28)");
    const std::string latched =
        "audio encode failed: the stream encoder already failed on an earlier write; its output "
        "is incomplete";
    EXPECT_EQ(fmt_audio_error(write_planar_block(*writer, slices(planes, 0, 10), 10).error()),
              latched);
    EXPECT_EQ(fmt_audio_error(finish_stream_writer(std::move(*writer)).error()), latched);
  }
}

TEST(StreamWriter, DroppedWriterLeavesTheProvisionalHeader) {
  TempFolder folder;
  for (const auto format : {OutputFormat::Wav, OutputFormat::Aiff}) {
    const std::string path = folder.file(format == OutputFormat::Wav ? "a.wav" : "a.aif");
    {
      auto writer =
          open_stream_writer(file_sink(path), settings(format, BitDepth::Int16), 48000, 1).value();
      const Planes planes = test_signal(1, 10);
      ASSERT_TRUE(write_planar_block(writer, slices(planes, 0, 10), 10));
    }
    const Bytes file = read_file(path);
    if (format == OutputFormat::Wav) {
      ASSERT_EQ(file.size(), 80u + 20);
      EXPECT_EQ(le(file, 76, 4), 0u);  // the data chunk announces nothing
    } else {
      ASSERT_EQ(file.size(), 54u + 20);
      EXPECT_EQ(be(file, 22, 4), 0u);  // nor do the COMM frames
    }
  }
}

TEST(StreamWriter, FormatNamesReadBack) {
  for (int i = 0; i <= static_cast<int>(OutputFormat::Ogg); ++i) {
    const auto format = static_cast<OutputFormat>(i);
    EXPECT_EQ(output_format_from_text(to_text(format)), format);
  }
  EXPECT_EQ(output_format_from_text("wav"), std::nullopt);
}

}  // namespace
}  // namespace tessaphon::audio

#include <FLAC/stream_decoder.h>
#include <gtest/gtest.h>

#include <cstring>

#include "stream_fixture.hpp"
#include "temp_folder.hpp"
#include "tessaphon/audio/stream_writer.hpp"

namespace tessaphon::audio {
namespace {

using namespace testing;

// What the FLAC library's own decoder makes of a file.
struct Decoded {
  std::vector<std::vector<std::int32_t>> channels;
  FLAC__StreamMetadata_StreamInfo info{};
  std::vector<std::string> comments;
  std::vector<std::uint32_t> block_sizes;
  bool error = false;
  bool md5_ok = false;
};

Decoded decode_flac(const std::string& path) {
  Decoded out;
  FLAC__StreamDecoder* decoder = FLAC__stream_decoder_new();
  FLAC__stream_decoder_set_md5_checking(decoder, true);
  FLAC__stream_decoder_set_metadata_respond(decoder, FLAC__METADATA_TYPE_VORBIS_COMMENT);
  auto on_write = [](const FLAC__StreamDecoder*, const FLAC__Frame* frame,
                     const FLAC__int32* const buffer[], void* self) {
    auto& d = *static_cast<Decoded*>(self);
    d.channels.resize(frame->header.channels);
    d.block_sizes.push_back(frame->header.blocksize);
    for (std::uint32_t c = 0; c < frame->header.channels; ++c)
      d.channels[c].insert(d.channels[c].end(), buffer[c], buffer[c] + frame->header.blocksize);
    return FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;
  };
  auto on_metadata = [](const FLAC__StreamDecoder*, const FLAC__StreamMetadata* metadata,
                        void* self) {
    auto& d = *static_cast<Decoded*>(self);
    if (metadata->type == FLAC__METADATA_TYPE_STREAMINFO) d.info = metadata->data.stream_info;
    if (metadata->type == FLAC__METADATA_TYPE_VORBIS_COMMENT) {
      const auto& vc = metadata->data.vorbis_comment;
      for (std::uint32_t i = 0; i < vc.num_comments; ++i)
        d.comments.emplace_back(reinterpret_cast<const char*>(vc.comments[i].entry),
                                vc.comments[i].length);
    }
  };
  auto on_error = [](const FLAC__StreamDecoder*, FLAC__StreamDecoderErrorStatus, void* self) {
    static_cast<Decoded*>(self)->error = true;
  };
  EXPECT_EQ(
      FLAC__stream_decoder_init_file(decoder, path.c_str(), on_write, on_metadata, on_error, &out),
      FLAC__STREAM_DECODER_INIT_STATUS_OK);
  EXPECT_TRUE(FLAC__stream_decoder_process_until_end_of_stream(decoder));
  out.md5_ok = FLAC__stream_decoder_finish(decoder);  // false when the MD5 signature disagrees
  FLAC__stream_decoder_delete(decoder);
  return out;
}

// The integers a quantizer with fresh seeds makes of each plane.
std::vector<std::vector<std::int32_t>> quantized(const Planes& planes, std::uint32_t bits,
                                                 bool dither) {
  auto quantizers = make_dither_states(bits, dither, planes.size());
  std::vector<std::vector<std::int32_t>> out(planes.size());
  for (std::size_t c = 0; c < planes.size(); ++c) {
    for (const float x : planes[c]) out[c].push_back(quantize_sample(quantizers[c], x));
  }
  return out;
}

TEST(FlacStream, DecodesBackToTheQuantizedSamples) {
  struct Case {
    BitDepth depth;
    std::uint16_t channels;
    std::size_t frames;
    bool dither;
    std::optional<ChannelLayout> layout;
    std::vector<std::size_t> blocks;
    std::vector<std::string> comments;
  };
  const Case cases[] = {
      {BitDepth::Int16, 2, 20000, false, std::nullopt, {10000, 1, 999}, {}},
      {BitDepth::Int24, 2, 9000, true, ChannelLayout{0x3, 2}, {4096}, {}},
      {BitDepth::Int24,
       5,
       5000,
       false,
       std::nullopt,
       {3000},
       {"WAVEFORMATEXTENSIBLE_CHANNEL_MASK=0x0037"}},
      {BitDepth::Int16, 6, 100, false, ChannelLayout{0x60F, 6}, {100}, {}},
      {BitDepth::Int16,
       2,
       100,
       false,
       ChannelLayout{0x6, 2},
       {100},
       {"WAVEFORMATEXTENSIBLE_CHANNEL_MASK=0x0006"}},
      {BitDepth::Int32, 1, 4500, true, std::nullopt, {4500}, {}},
      {BitDepth::Int16, 1, 0, false, std::nullopt, {1}, {}},
  };
  TempFolder folder;
  for (const auto& c : cases) {
    const std::string what = std::to_string(bits_per_sample(c.depth)) + " bits, " +
                             std::to_string(c.channels) + " channels, " + std::to_string(c.frames) +
                             " frames";
    const std::string path = folder.file("bounce.flac");
    std::filesystem::remove(path);
    const Planes planes = test_signal(c.channels, c.frames);
    auto s = settings(OutputFormat::Flac, c.depth, c.dither);
    s.layout = c.layout;
    auto writer = open_stream_writer(file_sink(path), s, 96000, c.channels);
    ASSERT_TRUE(writer) << fmt_audio_error(writer.error());
    write_blocks(*writer, planes, c.blocks);
    ASSERT_TRUE(finish_stream_writer(std::move(*writer))) << what;

    const Decoded d = decode_flac(path);
    EXPECT_FALSE(d.error) << what;
    EXPECT_TRUE(d.md5_ok) << what;
    EXPECT_EQ(d.info.total_samples, c.frames) << what;
    EXPECT_EQ(d.info.channels, c.channels) << what;
    EXPECT_EQ(d.info.bits_per_sample, bits_per_sample(c.depth)) << what;
    EXPECT_EQ(d.info.sample_rate, 96000u) << what;
    EXPECT_EQ(d.info.max_blocksize, 4096u) << what;
    EXPECT_EQ(d.comments, c.comments) << what;
    if (c.frames == 0) {
      EXPECT_TRUE(d.block_sizes.empty());
      continue;
    }
    EXPECT_EQ(d.channels, quantized(planes, bits_per_sample(c.depth), c.dither)) << what;
    for (std::size_t i = 0; i + 1 < d.block_sizes.size(); ++i) EXPECT_EQ(d.block_sizes[i], 4096u);
  }
}

TEST(FlacStream, TwoWritesOfTheSameAudioGiveTheSameBytes) {
  const Planes planes = test_signal(2, 12000);
  Bytes first;
  for (int run = 0; run < 2; ++run) {
    auto writer =
        open_stream_writer(AudioSink::to_memory(),
                           settings(OutputFormat::Flac, BitDepth::Int16, true), 48000, 2)
            .value();
    write_blocks(writer, planes, {run == 0 ? std::size_t{12000} : std::size_t{333}});
    const Bytes bytes = finish_stream_writer(std::move(writer)).value().take_bytes();
    ASSERT_EQ(text(bytes, 0, 4), "fLaC");
    if (run == 0)
      first = bytes;
    else
      EXPECT_EQ(bytes, first);
  }
}

TEST(FlacStream, FrameLimit) {
  auto writer = open_stream_writer(AudioSink::to_memory(),
                                   settings(OutputFormat::Flac, BitDepth::Int16), 48000, 1)
                    .value();
  EXPECT_TRUE(check_room_for_frames(writer, kMaxFlacFrames));
  EXPECT_EQ(check_room_for_frames(writer, kMaxFlacFrames + 1).error(),
            AudioError::too_large("too many frames for FLAC"));
  EXPECT_EQ(check_room_for_frames(writer, UINT64_MAX).error(),
            AudioError::too_large("too many frames for FLAC"));

  std::get<FlacStream>(writer).frames_written = (std::uint64_t{1} << 36) - 100;
  const Planes planes = test_signal(1, 100);
  EXPECT_EQ(fmt_audio_error(write_planar_block(writer, slices(planes, 0, 100), 100).error()),
            "audio too large: too many frames for FLAC");
  EXPECT_TRUE(write_planar_block(writer, slices(planes, 0, 99), 99));
  EXPECT_EQ(std::get<FlacStream>(writer).frames_written, kMaxFlacFrames);
}

}  // namespace
}  // namespace tessaphon::audio

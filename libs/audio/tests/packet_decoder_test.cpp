// The decoder factory's PCM and AC-3 set-ups, and PCM packets decoded through them.
#include <gtest/gtest.h>

#include <vector>

#include "tessaphon/audio/packet_decoder.hpp"

namespace tessaphon::audio {
namespace {

using Bytes = std::vector<std::uint8_t>;

TrackDescription pcm_track(PcmTrackFormat format, std::uint16_t channels = 2, std::uint32_t rate = 48000) {
  TrackDescription track;
  track.codec = codec::kPcm;
  track.pcm = format;
  track.channels = channels;
  track.sample_rate = rate;
  return track;
}

TEST(PacketDecoder, PcmLayoutsFromTheContainersDescription) {
  struct Case {
    const char* name;
    PcmTrackFormat format;
    SampleFormat expected;
    Bytes packet;  // two stereo frames
    std::vector<float> left;
  };
  const Case cases[] = {
      {"24-bit big-endian", {24, false, true, true}, SampleFormat::I24,
       {0x40, 0, 0, 0xC0, 0, 0, 0x20, 0, 0, 0, 0, 0}, {0.5f, 0.25f}},
      // 12 bits are stored in two bytes, the sample in the top bits.
      {"12-bit little-endian", {12, false, false, true}, SampleFormat::I16,
       {0, 0x40, 0, 0, 0, 0xC0, 0, 0}, {0.5f, -0.5f}},
      {"8-bit unsigned", {8, false, false, false}, SampleFormat::U8, {0xC0, 0x80, 0x40, 0x80}, {0.5f, -0.5f}},
      {"32-bit float", {32, true, false, std::nullopt}, SampleFormat::F32,
       {0, 0, 0x80, 0x3F, 0, 0, 0, 0, 0, 0, 0, 0xBF, 0, 0, 0, 0}, {1.0f, -0.5f}},
  };
  for (const auto& c : cases) {
    auto setup = make_decoder(pcm_track(c.format));
    ASSERT_TRUE(setup) << c.name << ": " << fmt_audio_error(setup.error());
    EXPECT_EQ(setup->sample_format, c.expected) << c.name;
    EXPECT_EQ(setup->codec, codec::kPcm) << c.name;
    EXPECT_EQ(setup->channel_mask, 0x3u) << c.name;
    EXPECT_EQ(setup->sample_rate, 48000u) << c.name;
    std::vector<std::vector<float>> planes;
    // A partial frame at the end of the packet is dropped.
    Bytes packet = c.packet;
    packet.push_back(0x7F);
    ASSERT_TRUE(decode_packet(setup->decoder, packet, planes)) << c.name;
    ASSERT_EQ(planes.size(), 2u) << c.name;
    EXPECT_EQ(planes[0], c.left) << c.name;
    EXPECT_EQ(planes[1].size(), 2u) << c.name;
  }
}

TEST(PacketDecoder, PcmRefusals) {
  TrackDescription no_format = pcm_track({});
  no_format.pcm.reset();
  const std::pair<TrackDescription, const char*> cases[] = {
      {no_format, "malformed audio: PCM track without a sample format"},
      {pcm_track({48, true, false, std::nullopt}), "unsupported audio: 48-bit PCM"},
      {pcm_track({40, false, false, true}), "unsupported audio: 40-bit PCM"},
      {pcm_track({0, false, false, true}), "unsupported audio: 0-bit PCM"},
      {pcm_track({16, false, false, true}, 0), "malformed audio: PCM track without channels or a sample rate"},
      {pcm_track({16, false, false, true}, 2, 0), "malformed audio: PCM track without channels or a sample rate"},
  };
  for (const auto& [track, sentence] : cases) {
    const auto setup = make_decoder(track);
    ASSERT_FALSE(setup) << sentence;
    EXPECT_EQ(fmt_audio_error(setup.error()), sentence);
  }
}

TEST(PacketDecoder, Ac3SetUpFromTheFirstSyncframeOrTheContainer) {
  // 3/2 with LFE at 48 kHz, bitstream id 8: six speakers; E-AC-3 (id 16) reports its own code.
  TrackDescription track;
  track.codec = codec::kAc3;
  track.first_packets = {Bytes{0x0B, 0x77, 0, 0, 0x0C, 0x40, 0xE1, 0}};
  track.first_packets[0].resize(384);
  auto ac3 = make_decoder(track);
  ASSERT_TRUE(ac3) << fmt_audio_error(ac3.error());
  EXPECT_EQ(ac3->codec, codec::kAc3);
  EXPECT_EQ(ac3->channel_mask, 0x60Fu);
  EXPECT_EQ(ac3->channels, 6u);
  EXPECT_EQ(ac3->samples_per_packet, 1536u);
  track.first_packets = {Bytes{0x0B, 0x77, 0x00, 0x3F, 0x04, 0x80, 0, 0}};
  track.first_packets[0].resize(128);
  auto eac3 = make_decoder(track);
  ASSERT_TRUE(eac3) << fmt_audio_error(eac3.error());
  EXPECT_EQ(eac3->codec, codec::kEac3);
  EXPECT_EQ(eac3->samples_per_packet, 256u);  // one block a frame
  // Nothing parses: the container's channels, no speakers named.
  track.first_packets = {Bytes(64, 0)};
  track.channels = 3;
  track.sample_rate = 44100;
  auto unknown = make_decoder(track);
  ASSERT_TRUE(unknown) << fmt_audio_error(unknown.error());
  EXPECT_EQ(unknown->channels, 3u);
  EXPECT_EQ(unknown->channel_mask, 0u);
  EXPECT_EQ(unknown->samples_per_packet, 1536u);
}

}  // namespace
}  // namespace tessaphon::audio

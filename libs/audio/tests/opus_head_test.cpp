// Opus identification headers: the mapping families that decode and the refusals.
#include <gtest/gtest.h>

#include <vector>

#include "tessaphon/audio/opus_head.hpp"

namespace tessaphon::audio {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes packet(std::uint8_t channels, std::uint8_t family, const Bytes& table) {
  Bytes p{'O', 'p', 'u', 's', 'H', 'e', 'a', 'd', 1, channels, 0x38, 0x01, 0x80, 0xBB, 0, 0, 0x00, 0xFF, family};
  for (const auto b : table) p.push_back(b);
  return p;
}

TEST(OpusHead, PacketFields) {
  const auto stereo = read_opus_head_packet(packet(2, 0, {}));
  ASSERT_TRUE(stereo) << stereo.error();
  EXPECT_EQ(stereo->pre_skip, 312);
  EXPECT_EQ(stereo->input_rate, 48000u);
  EXPECT_EQ(stereo->output_gain, -256);
  EXPECT_EQ(stereo->coupled, 1);
  EXPECT_EQ(stereo->mapping, (Bytes{0, 1}));
  // 5.1 in family 1: four streams, two of them coupled, the usual order.
  const auto surround = read_opus_head_packet(packet(6, 1, {4, 2, 0, 4, 1, 2, 3, 5}));
  ASSERT_TRUE(surround) << surround.error();
  EXPECT_EQ(surround->streams, 4);
  EXPECT_EQ(surround->mapping, (Bytes{0, 4, 1, 2, 3, 5}));
  // A silent channel (255) is allowed in any family with a table.
  EXPECT_TRUE(read_opus_head_packet(packet(3, 255, {1, 1, 0, 255, 1})));
}

TEST(OpusHead, Refusals) {
  const std::pair<Bytes, std::string> cases[] = {
      {packet(2, 3, {1, 1, 0, 1}), "channel mapping family 3 (projection)"},
      {packet(0, 0, {}), "zero channels"},
      {packet(3, 0, {}), "family 0 allows at most 2 channels"},
      {packet(2, 0, {1, 1, 1, 0}), "invalid family 0 mapping"},
      {packet(9, 1, Bytes(11, 0)), "family 1 allows 1 to 8 channels"},
      {packet(6, 1, {4, 2, 0, 4, 1}), "truncated channel mapping table"},
      {packet(2, 1, {0, 0, 0, 0}), "bad stream counts"},
      {packet(2, 1, {1, 2, 0, 0}), "bad stream counts"},
      {packet(2, 1, {1, 1, 0, 2}), "channel mapping out of range"},
      {Bytes{'O', 'p', 'u', 's', 'T', 'a', 'g', 's'}, "not an OpusHead packet"},
      {[] { auto p = packet(2, 0, {}); p[8] = 0x10; return p; }(), "unsupported OpusHead version"},
  };
  for (const auto& [bytes, text] : cases) {
    const auto parsed = read_opus_head_packet(bytes);
    ASSERT_FALSE(parsed) << text;
    EXPECT_EQ(parsed.error(), text);
  }
}

}  // namespace
}  // namespace tessaphon::audio

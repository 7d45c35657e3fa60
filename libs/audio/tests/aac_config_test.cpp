// AudioSpecificConfig: the AAC LC forms that decode, and the profiles refused by name.
#include <gtest/gtest.h>

#include <vector>

#include "tessaphon/audio/aac_config.hpp"

namespace tessaphon::audio {
namespace {

// Packs (value, bit count) fields most significant bit first, padding the last byte with zeros.
std::vector<std::uint8_t> fields(std::initializer_list<std::pair<std::uint32_t, int>> list) {
  std::vector<std::uint8_t> out;
  int used = 8;
  for (const auto& [value, count] : list)
    for (int i = count - 1; i >= 0; --i) {
      if (used == 8) out.push_back(0), used = 0;
      out.back() = static_cast<std::uint8_t>(out.back() | (((value >> i) & 1u) << (7 - used++)));
    }
  return out;
}

TEST(AacConfig, AcceptedForms) {
  // The common two bytes 0x12 0x10: AAC LC, 44.1 kHz, stereo.
  const auto lc = parse_audio_specific_config(std::vector<std::uint8_t>{0x12, 0x10});
  ASSERT_TRUE(lc) << lc.error();
  EXPECT_EQ(lc->sample_rate, 44100u);
  EXPECT_EQ(lc->channel_config, 2);
  EXPECT_FALSE(lc->sbr);

  // HE-AAC signalled explicitly: SBR at 48 kHz around an LC core at 24 kHz, mono.
  const auto he = parse_audio_specific_config(fields({{5, 5}, {6, 4}, {1, 4}, {3, 4}, {2, 5}, {0, 1}}));
  ASSERT_TRUE(he) << he.error();
  EXPECT_TRUE(he->sbr);
  EXPECT_EQ(he->sample_rate, 24000u);
  EXPECT_EQ(he->output_rate, 48000u);
  EXPECT_EQ(he->object_type, 2);

  // An explicit 24-bit rate, and a program config element in place of a channel configuration.
  const auto odd = parse_audio_specific_config(fields({{2, 5}, {15, 4}, {37800, 24}, {0, 4}, {0, 1}}));
  ASSERT_TRUE(odd) << odd.error();
  EXPECT_EQ(odd->sample_rate, 37800u);
  EXPECT_EQ(odd->channel_config, 0);
}

TEST(AacConfig, Refusals) {
  const std::pair<std::vector<std::uint8_t>, std::string> cases[] = {
      {fields({{1, 5}, {4, 4}, {2, 4}, {0, 1}}), "AAC Main profile"},
      {fields({{3, 5}, {4, 4}, {2, 4}, {0, 1}}), "AAC SSR profile"},
      {fields({{4, 5}, {4, 4}, {2, 4}, {0, 1}}), "AAC LTP profile"},
      {fields({{23, 5}, {4, 4}, {2, 4}, {0, 1}}), "AAC-LD"},
      {fields({{31, 5}, {7, 6}, {4, 4}, {2, 4}, {0, 1}}), "AAC-ELD"},
      {fields({{29, 5}, {6, 4}, {2, 4}, {3, 4}, {1, 5}, {0, 1}}), "AAC Main profile"},  // PS around a Main core
      {fields({{2, 5}, {4, 4}, {2, 4}, {1, 1}}), "960-sample frames"},
      {fields({{2, 5}, {13, 4}, {2, 4}, {0, 1}}), "reserved sampling frequency index 13"},
      {fields({{2, 5}, {15, 4}, {0, 24}, {2, 4}, {0, 1}}), "a sampling rate of 0"},
      {fields({{2, 5}, {4, 4}, {9, 4}, {0, 1}}), "channel configuration 9"},
      {{0x12}, "truncated AudioSpecificConfig"},
      {{}, "truncated AudioSpecificConfig"},
  };
  for (const auto& [bytes, text] : cases) {
    const auto parsed = parse_audio_specific_config(bytes);
    ASSERT_FALSE(parsed) << text;
    EXPECT_EQ(parsed.error(), text);
  }
}

}  // namespace
}  // namespace tessaphon::audio

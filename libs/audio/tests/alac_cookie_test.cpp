// The ALAC configuration read from the cookie forms containers store.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tessaphon/audio/alac_cookie.hpp"

namespace tessaphon::audio {
namespace {

using Bytes = std::vector<std::uint8_t>;

void put_be32(Bytes& b, std::uint32_t v) {
  for (int i = 3; i >= 0; --i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
Bytes atom_header(std::uint32_t size, std::string_view type, bool full = true) {
  Bytes b;
  put_be32(b, size);
  b.insert(b.end(), type.begin(), type.end());
  if (full) put_be32(b, 0);
  return b;
}
// The 24-byte configuration: 4096 frames, 24-bit, 6 channels at 96 kHz.
Bytes config() {
  Bytes b;
  put_be32(b, 4096);
  b.insert(b.end(), {0, 24, 40, 10, 14, 6, 0, 255});
  put_be32(b, 50000);
  put_be32(b, 2000000);
  put_be32(b, 96000);
  return b;
}
Bytes cat(std::initializer_list<Bytes> parts) {
  Bytes b;
  for (const auto& p : parts) b.insert(b.end(), p.begin(), p.end());
  return b;
}
Bytes chan(std::uint32_t tag, bool little_endian) {
  Bytes b = atom_header(24, "chan");
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(little_endian ? tag >> (8 * i) : tag >> (8 * (3 - i))));
  b.resize(b.size() + 8, 0);
  return b;
}

TEST(AlacCookie, FormsAndLayoutTags) {
  struct Case {
    const char* name;
    Bytes cookie;
    std::optional<std::uint32_t> layout;
  };
  const Case cases[] = {
      {"bare", config(), std::nullopt},
      {"in its atom", cat({atom_header(36, "alac"), config()}), std::nullopt},
      {"in frma and its atom", cat({atom_header(12, "frma", false), Bytes{'a', 'l', 'a', 'c'}, atom_header(36, "alac"), config()}),
       std::nullopt},
      {"with a layout", cat({config(), chan(0x007C0006, false)}), 0x007C0006},
      {"with a known layout stored little-endian", cat({config(), chan(0x007C0006, true)}), 0x007C0006},
      {"with another layout", cat({config(), chan(0x00930006, false)}), 0x00930006},
      {"other layout bytes are not swapped", cat({config(), chan(0x00930006, true)}), 0x06009300},
  };
  for (const auto& c : cases) {
    const auto parsed = parse_alac_cookie(c.cookie);
    ASSERT_TRUE(parsed) << c.name << ": " << parsed.error();
    EXPECT_EQ(parsed->frame_length, 4096u) << c.name;
    EXPECT_EQ(parsed->bit_depth, 24) << c.name;
    EXPECT_EQ(parsed->channels, 6) << c.name;
    EXPECT_EQ(parsed->max_run, 255) << c.name;
    EXPECT_EQ(parsed->max_frame_bytes, 50000u) << c.name;
    EXPECT_EQ(parsed->average_bit_rate, 2000000u) << c.name;
    EXPECT_EQ(parsed->sample_rate, 96000u) << c.name;
    EXPECT_EQ(parsed->layout_tag, c.layout) << c.name;
  }
}

TEST(AlacCookie, ShortCookies) {
  const std::string short24 = "magic cookie shorter than 24 bytes";
  const std::string short_atom = "magic cookie shorter than its atom header";
  auto cut = [](Bytes b, std::size_t n) { return (b.resize(n), b); };
  const auto framed = cat({atom_header(12, "frma", false), Bytes{'a', 'l', 'a', 'c'}, atom_header(36, "alac"), config()});
  const std::pair<Bytes, std::string> cases[] = {
      {{}, short24},
      {Bytes(7, 0), short24},
      {cut(config(), 23), short24},
      {cut(framed, 10), short_atom},
      {cut(framed, 19), short24},
      {cut(framed, 22), short_atom},  // the inner atom's header is cut
      {cut(framed, 40), short24},
      {cut(cat({atom_header(36, "alac"), config()}), 10), short_atom},
  };
  for (const auto& [cookie, text] : cases) {
    const auto parsed = parse_alac_cookie(cookie);
    ASSERT_FALSE(parsed) << cookie.size();
    EXPECT_EQ(parsed.error(), text) << cookie.size();
  }
}

TEST(AlacCookie, RealFile) {
  std::ifstream in(std::string(TESSAPHON_TEST_DATA) + "/alac.m4a", std::ios::binary);
  const Bytes file{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  // The cookie atom nests inside the "alac" sample entry: the second "alac" in the file.
  const std::string alac = "alac";
  auto at = std::search(file.begin(), file.end(), alac.begin(), alac.end());
  ASSERT_NE(at, file.end());
  at = std::search(at + 4, file.end(), alac.begin(), alac.end());
  ASSERT_NE(at, file.end());
  const auto parsed = parse_alac_cookie(std::span<const std::uint8_t>(&*(at - 4), static_cast<std::size_t>(file.end() - at + 4)));
  ASSERT_TRUE(parsed) << parsed.error();
  EXPECT_EQ(parsed->frame_length, 4096u);
  EXPECT_EQ(parsed->bit_depth, 16);
  EXPECT_EQ(parsed->channels, 2);
  EXPECT_EQ(parsed->sample_rate, 22050u);
}

}  // namespace
}  // namespace tessaphon::audio

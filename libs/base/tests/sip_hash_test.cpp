#include "tessaphon/base/sip_hash.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <numeric>
#include <vector>

using tessaphon::base::SipHasher13;

namespace {

std::vector<std::uint8_t> counting_bytes(std::size_t n) {
  std::vector<std::uint8_t> bytes(n);
  std::iota(bytes.begin(), bytes.end(), std::uint8_t{0});
  return bytes;
}

}  // namespace

// Reference values from an independent SipHash-1-3 with both keys zero.
TEST(SipHash, MatchesReferenceValuesUnderZeroKeys) {
  struct Case {
    std::vector<std::uint8_t> bytes;
    std::uint64_t hash;
  };
  const Case cases[] = {
      {{'a', 'b', 'c'}, 13851880170939887858ULL},
      {counting_bytes(15), 17514137373579004394ULL},
      {counting_bytes(64), 8493894268803903686ULL},
  };
  for (const auto& c : cases) {
    SipHasher13 h;
    h.write(c.bytes);
    EXPECT_EQ(h.finish(), c.hash) << c.bytes.size() << " bytes";
  }
  SipHasher13 word;
  word.write_u64(1);
  EXPECT_EQ(word.finish(), 2206609067086327257ULL);
}

TEST(SipHash, PiecesHashAsTheWholeAndKeysMatter) {
  const auto bytes = counting_bytes(40);
  SipHasher13 whole(3, 5);
  whole.write(bytes);
  for (std::size_t split = 0; split <= bytes.size(); ++split) {
    SipHasher13 pieces(3, 5);
    pieces.write(std::span(bytes).first(split));
    pieces.write(std::span(bytes).subspan(split));
    EXPECT_EQ(pieces.finish(), whole.finish()) << split;
  }
  SipHasher13 other_key(3, 6);
  other_key.write(bytes);
  EXPECT_NE(other_key.finish(), whole.finish());
}

TEST(SipHash, WideFormMatchesReferenceValues) {
  // Reference values from an independent SipHash-1-3 with 128-bit output over the bytes 0, 1, ...
  struct Case {
    std::size_t length;
    std::uint64_t first;
    std::uint64_t second;
  };
  const Case cases[] = {
      {0, 0x2134935d61d9b40dULL, 0xb91c5ed031fb3303ULL},  {1, 0x137938170a0ccf21ULL, 0x380942019dd8a6feULL},
      {7, 0xf3a0dc9aa6a83398ULL, 0x898647dc0d0ce8bcULL},  {8, 0x8a9a193357f1e7cdULL, 0x07a507cc441650c6ULL},
      {15, 0xd17b440059accb51ULL, 0xf954bd9d934087f3ULL}, {16, 0xa835ecded469b0beULL, 0xc64c3a1be5bea00bULL},
      {63, 0xcb3d0ba1720380ddULL, 0xd2d852caf9274adeULL},
  };
  for (const auto& c : cases) {
    std::vector<std::uint8_t> bytes(c.length);
    for (std::size_t i = 0; i < c.length; ++i) bytes[i] = static_cast<std::uint8_t>(i);
    auto h = tessaphon::base::SipHasher13::wide();
    // Fed in two pieces: the digest does not depend on how the bytes arrive.
    h.write(std::span(bytes).first(c.length / 2));
    h.write(std::span(bytes).subspan(c.length / 2));
    EXPECT_EQ(h.finish128(), (tessaphon::base::Hash128{c.first, c.second})) << c.length;
  }
  std::vector<std::uint8_t> fifteen(15);
  for (std::size_t i = 0; i < 15; ++i) fifteen[i] = static_cast<std::uint8_t>(i);
  auto keyed = tessaphon::base::SipHasher13::wide(0x0706050403020100ULL, 0x0f0e0d0c0b0a0908ULL);
  keyed.write(fifteen);
  EXPECT_EQ(keyed.finish128(), (tessaphon::base::Hash128{0x6c52bdb205557ec1ULL, 0x09017e1eeccd2129ULL}));
}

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

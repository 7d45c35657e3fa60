#include "tessaphon/base/sip_hash.hpp"

#include <bit>

namespace tessaphon::base {

namespace {

struct SipState {
  std::uint64_t v0, v1, v2, v3;

  void round() {
    v0 += v1;
    v1 = std::rotl(v1, 13);
    v1 ^= v0;
    v0 = std::rotl(v0, 32);
    v2 += v3;
    v3 = std::rotl(v3, 16);
    v3 ^= v2;
    v0 += v3;
    v3 = std::rotl(v3, 21);
    v3 ^= v0;
    v2 += v1;
    v1 = std::rotl(v1, 17);
    v1 ^= v2;
    v2 = std::rotl(v2, 32);
  }

  // One compression round per block: the "1" of SipHash-1-3.
  void absorb(std::uint64_t block) {
    v3 ^= block;
    round();
    v0 ^= block;
  }
};

}  // namespace

SipHasher13::SipHasher13(std::uint64_t k0, std::uint64_t k1)
    : v0_(k0 ^ 0x736f6d6570736575ULL),
      v1_(k1 ^ 0x646f72616e646f6dULL),
      v2_(k0 ^ 0x6c7967656e657261ULL),
      v3_(k1 ^ 0x7465646279746573ULL) {}

SipHasher13 SipHasher13::wide(std::uint64_t k0, std::uint64_t k1) {
  SipHasher13 h(k0, k1);
  h.v1_ ^= 0xee;
  h.wide_ = true;
  return h;
}

void SipHasher13::write(std::span<const std::uint8_t> bytes) {
  SipState s{v0_, v1_, v2_, v3_};
  length_ += bytes.size();
  for (const std::uint8_t b : bytes) {
    tail_ |= std::uint64_t{b} << (8 * tail_bytes_);
    if (++tail_bytes_ == 8) {
      s.absorb(tail_);
      tail_ = 0;
      tail_bytes_ = 0;
    }
  }
  v0_ = s.v0;
  v1_ = s.v1;
  v2_ = s.v2;
  v3_ = s.v3;
}

void SipHasher13::write_u64(std::uint64_t value) {
  std::uint8_t bytes[8];
  for (int i = 0; i < 8; ++i) bytes[i] = static_cast<std::uint8_t>(value >> (8 * i));
  write(bytes);
}

std::uint64_t SipHasher13::finish() const {
  if (wide_) return finish128().first;
  SipState s{v0_, v1_, v2_, v3_};
  // The last block holds the remaining bytes and the length's low byte in its top byte.
  s.absorb(tail_ | (length_ << 56));
  s.v2 ^= 0xff;
  s.round();
  s.round();
  s.round();
  return s.v0 ^ s.v1 ^ s.v2 ^ s.v3;
}

Hash128 SipHasher13::finish128() const {
  SipState s{v0_, v1_, v2_, v3_};
  s.absorb(tail_ | (length_ << 56));
  s.v2 ^= 0xee;
  for (int i = 0; i < 3; ++i) s.round();
  Hash128 out;
  out.first = s.v0 ^ s.v1 ^ s.v2 ^ s.v3;
  s.v1 ^= 0xdd;
  for (int i = 0; i < 3; ++i) s.round();
  out.second = s.v0 ^ s.v1 ^ s.v2 ^ s.v3;
  return out;
}

}  // namespace tessaphon::base

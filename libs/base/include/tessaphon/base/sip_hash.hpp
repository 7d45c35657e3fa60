#pragma once
// SipHash-1-3: a keyed 64-bit hash, fed as a byte stream. Keyed, its outputs cannot be foreseen
// without the key; with zero keys it is a fast, well-mixed content hash.
#include <cstddef>
#include <cstdint>
#include <span>

namespace tessaphon::base {

// A 128-bit digest: the first and the second 64-bit output word.
struct Hash128 {
  std::uint64_t first = 0;
  std::uint64_t second = 0;
  friend bool operator==(const Hash128&, const Hash128&) = default;
};

class SipHasher13 {
 public:
  SipHasher13(std::uint64_t k0 = 0, std::uint64_t k1 = 0);
  // The 128-bit form, whose digest is taken with finish128().
  static SipHasher13 wide(std::uint64_t k0 = 0, std::uint64_t k1 = 0);

  void write(std::span<const std::uint8_t> bytes);
  // Eight little-endian bytes.
  void write_u64(std::uint64_t value);
  // The hash of every byte written so far; the hasher can go on taking bytes afterwards.
  std::uint64_t finish() const;
  // The 128-bit digest of a hasher made by wide(); the two forms start and end differently, so
  // each digest belongs to its own form.
  Hash128 finish128() const;

 private:
  std::uint64_t v0_, v1_, v2_, v3_;
  std::uint64_t tail_ = 0;      // the bytes of the block not yet complete, little-endian
  std::size_t tail_bytes_ = 0;  // how many of them
  std::uint64_t length_ = 0;    // bytes written in all
  bool wide_ = false;
};

}  // namespace tessaphon::base

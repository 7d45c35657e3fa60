#pragma once
// SipHash-1-3 of one 64-bit word under a 128-bit key: a keyed hash whose outputs cannot be
// foreseen without the key.
#include <cstdint>

namespace tessaphon::engine {

std::uint64_t sip_hash_13(std::uint64_t k0, std::uint64_t k1, std::uint64_t word);

}  // namespace tessaphon::engine

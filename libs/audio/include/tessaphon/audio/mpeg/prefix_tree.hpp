#pragma once
// Binary decoding trees of canonical prefix codes, as the Layer III decoder walks them for its
// Huffman-coded spectral values.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace tessaphon::audio::mpeg {

// A child slot: 0 empty, 1..0x7FFF a node index, kLeaf | symbol a leaf.
inline constexpr std::uint16_t kLeaf = 0x8000;
inline constexpr std::uint32_t kMaxCodeLength = 24;

struct PrefixNode {
  std::array<std::uint16_t, 2> child{};  // for bit 0 and bit 1
  friend bool operator==(const PrefixNode&, const PrefixNode&) = default;
};

// Node 0 is the root.
using PrefixTree = std::vector<PrefixNode>;

// Symbol s has code codes[s] of lengths[s] bits, most significant first; the list ends where
// either sequence does. Nothing when the codes are not a prefix code within the limits.
std::optional<PrefixTree> build_prefix_tree(std::span<const std::uint8_t> codes, std::span<const std::uint8_t> lengths);
// The same over entries first..end-1 of two parallel arrays of 16-bit codes.
std::optional<PrefixTree> build_prefix_tree_u16(std::span<const std::uint16_t> codes,
                                                std::span<const std::uint8_t> lengths, std::size_t first,
                                                std::size_t end);

}  // namespace tessaphon::audio::mpeg

#include "tessaphon/audio/mpeg/prefix_tree.hpp"

#include <algorithm>

namespace tessaphon::audio::mpeg {

namespace {

constexpr std::uint32_t kMaxIndex = 0x7FFF;

bool insert(PrefixTree& tree, std::uint32_t symbol, std::uint32_t code, std::uint32_t length) {
  if (symbol > kMaxIndex || length == 0 || length > kMaxCodeLength) return false;
  std::size_t node = 0;
  for (std::uint32_t bit = length; bit-- > 0;) {
    const auto branch = (code >> bit) & 1u;
    const std::uint16_t slot = tree[node].child[branch];
    if (bit == 0) {
      if (slot != 0) return false;
      tree[node].child[branch] = static_cast<std::uint16_t>(kLeaf | symbol);
      return true;
    }
    if (slot == 0) {
      if (tree.size() > kMaxIndex) return false;
      const auto index = static_cast<std::uint16_t>(tree.size());
      tree.emplace_back();  // may move the nodes: the slot is written by index
      tree[node].child[branch] = index;
      node = index;
    } else if (slot >= tree.size() || (slot & kLeaf) != 0) {
      return false;  // an earlier, shorter code is a prefix of this one
    } else {
      node = slot;
    }
  }
  return false;
}

}  // namespace

std::optional<PrefixTree> build_prefix_tree(std::span<const std::uint8_t> codes, std::span<const std::uint8_t> lengths) {
  PrefixTree tree(1);
  const auto count = std::min(codes.size(), lengths.size());
  for (std::size_t s = 0; s < count; ++s)
    if (!insert(tree, static_cast<std::uint32_t>(s), codes[s], lengths[s])) return std::nullopt;
  return tree;
}

std::optional<PrefixTree> build_prefix_tree_u16(std::span<const std::uint16_t> codes,
                                                std::span<const std::uint8_t> lengths, std::size_t first,
                                                std::size_t end) {
  PrefixTree tree(1);
  end = std::min({end, codes.size(), lengths.size()});
  for (std::size_t s = first; s < end; ++s)
    if (!insert(tree, static_cast<std::uint32_t>(s - first), codes[s], lengths[s])) return std::nullopt;
  return tree;
}

}  // namespace tessaphon::audio::mpeg

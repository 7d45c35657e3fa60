#include "tessaphon/audio/mpeg/prefix_tree.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace tessaphon::audio::mpeg {
namespace {

// Follows `bits` (most significant first, `length` of them) from the root to a symbol.
std::optional<std::uint16_t> walk(const PrefixTree& tree, std::uint32_t bits, std::uint32_t length) {
  std::size_t node = 0;
  for (std::uint32_t bit = length; bit-- > 0;) {
    const auto slot = tree.at(node).child[(bits >> bit) & 1u];
    if ((slot & kLeaf) != 0) return bit == 0 ? std::optional<std::uint16_t>(slot & 0x7FFF) : std::nullopt;
    if (slot == 0) return std::nullopt;
    node = slot;
  }
  return std::nullopt;
}

TEST(PrefixTree, BuildsTheTreeOfACanonicalCode) {
  EXPECT_EQ(build_prefix_tree({}, {}), PrefixTree(1));
  const std::vector<std::uint8_t> codes = {0b0, 0b10, 0b11};
  const std::vector<std::uint8_t> lengths = {1, 2, 2};
  const auto tree = build_prefix_tree(codes, lengths);
  ASSERT_TRUE(tree);
  ASSERT_EQ(tree->size(), 2u);
  EXPECT_EQ((*tree)[0], (PrefixNode{{kLeaf | 0, 1}}));
  EXPECT_EQ((*tree)[1], (PrefixNode{{kLeaf | 1, kLeaf | 2}}));

  // The layer III count1 table A: every code decodes back to its symbol.
  const std::vector<std::uint16_t> quad_codes = {1, 5, 4, 5, 6, 5, 4, 4, 7, 3, 6, 0, 7, 2, 3, 1};
  const std::vector<std::uint8_t> quad_lengths = {1, 4, 4, 5, 4, 6, 5, 6, 4, 5, 5, 6, 5, 6, 6, 6};
  const auto quad = build_prefix_tree_u16(quad_codes, quad_lengths, 0, quad_codes.size());
  ASSERT_TRUE(quad);
  for (std::uint16_t s = 0; s < quad_codes.size(); ++s) EXPECT_EQ(walk(*quad, quad_codes[s], quad_lengths[s]), s);
  // A window of the arrays numbers its symbols from the window's start.
  const auto window = build_prefix_tree_u16(quad_codes, quad_lengths, 1, 3);
  ASSERT_TRUE(window);
  EXPECT_EQ(walk(*window, 5, 4), 0);
  EXPECT_EQ(walk(*window, 4, 4), 1);
}

TEST(PrefixTree, RefusesListsThatAreNoPrefixCode) {
  struct Case {
    std::vector<std::uint8_t> codes;
    std::vector<std::uint8_t> lengths;
  };
  const Case cases[] = {
      {{1, 1}, {2, 2}},  // the same code twice
      {{0, 1}, {1, 2}},  // 0, then 01 extends it
      {{1, 0}, {2, 1}},  // 01, then 0 is its prefix
      {{0}, {25}},       // too long
      {{0}, {0}},        // empty
  };
  for (const auto& c : cases) EXPECT_FALSE(build_prefix_tree(c.codes, c.lengths));
}

}  // namespace
}  // namespace tessaphon::audio::mpeg

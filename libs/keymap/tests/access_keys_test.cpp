#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tessaphon/keymap/access_keys.hpp"

namespace {

using namespace tessaphon::keymap;

TEST(MenuLabels, AmpersandMarkers) {
  struct Case {
    const char* label;
    bool dotless_i;
    const char* text;
    std::optional<char32_t> key;
    std::size_t position;
  };
  const Case cases[] = {
      {"&File", false, "File", U'F', 0},
      {"Save &As", false, "Save As", U'A', 5},
      {"Fish && Chips", false, "Fish & Chips", std::nullopt, 0},
      {"Close&", false, "Close", std::nullopt, 0},
      {"&\u00E9t&Edit", false, "\u00E9tEdit", U'E', 2},
      {"&\u00E9&Edit", false, "\u00E9Edit", U'E', 1},
      {"&item", false, "item", U'I', 0},
      {"&item", true, "item", std::nullopt, 0},
      {"&\u0131tem", true, "\u0131tem", U'I', 0},
      {"&\u0131tem", false, "\u0131tem", std::nullopt, 0},
      {"&1 Recent &Two", false, "1 Recent Two", U'1', 0},
      {"\u0424\u0430\u0439&\u043B", false, "\u0424\u0430\u0439\u043B", std::nullopt, 0},
  };
  for (const auto& c : cases) {
    const MenuLabel parsed = parse_menu_label(c.label, c.dotless_i);
    EXPECT_EQ(parsed.text, c.text) << c.label;
    EXPECT_EQ(parsed.access_key, c.key) << c.label;
    if (c.key) {
      EXPECT_EQ(parsed.position, c.position) << c.label;
    }
  }
}

TEST(MenuLabels, AssignmentOverOneMenu) {
  const auto assign = [](std::vector<std::string> labels,
                         std::vector<std::optional<char32_t>> explicit_keys = {}) {
    return assign_access_keys(labels, explicit_keys, false);
  };
  using P = AccessKeyPlacement;
  EXPECT_EQ(assign({"&Open", "&Options"}),
            (std::vector<AccessKey>{{U'O', P::Shown, 0}, {U'P', P::Shown, 1}}));
  EXPECT_EQ(
      assign({"New", "Open", "Save"}),
      (std::vector<AccessKey>{{U'N', P::Shown, 0}, {U'O', P::Shown, 0}, {U'S', P::Shown, 0}}));
  // Word starts before inner letters.
  EXPECT_EQ(assign({"Save", "Save As"})[1], (AccessKey{U'A', P::Shown, 5}));
  const auto unassigned = assign({"...", "\u0424\u0430\u0439\u043B"});
  EXPECT_EQ(unassigned[0].placement, P::Unassigned);
  EXPECT_EQ(unassigned[1].placement, P::Unassigned);
  // Explicit and marked keys win over automatic ones, whatever the item order.
  EXPECT_EQ(
      assign({"Quit", "Query", "&Undo"}, {std::nullopt, U'q'}),
      (std::vector<AccessKey>{{U'I', P::Shown, 2}, {U'Q', P::Shown, 0}, {U'U', P::Shown, 0}}));
  EXPECT_EQ(assign({"Quit"}, {U'q'}), (std::vector<AccessKey>{{U'Q', P::Shown, 0}}));
  EXPECT_EQ(assign({"Quit"}, {U'Z'}), (std::vector<AccessKey>{{U'Z', P::Hidden, 0}}));
  // An explicit key that is no access key leaves the item to the automatic pass.
  EXPECT_EQ(assign({"Quit"}, {U'?'}), (std::vector<AccessKey>{{U'Q', P::Shown, 0}}));
  // A repeated marked key falls to the automatic pass.
  EXPECT_EQ(assign({"&Cut", "&Copy"})[1], (AccessKey{U'O', P::Shown, 1}));
}

}  // namespace

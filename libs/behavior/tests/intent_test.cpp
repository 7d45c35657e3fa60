#include "tessaphon/behavior/intent.hpp"

#include <gtest/gtest.h>

namespace {

using namespace tessaphon::behavior;
using tessaphon::keymap::Key;
using tessaphon::keymap::Modifiers;
using K = StepKind;

const Modifiers kNone{};
const Modifiers kShift{.shift = true};
const Modifiers kCmd{.cmd = true};
const Modifiers kCtrl{.ctrl = true};
const Modifiers kAlt{.alt = true};
const Modifiers kCmdShift{.cmd = true, .shift = true};
const Modifiers kAltShift{.alt = true, .shift = true};

KeyIntent move(K step, bool extend = false, bool jump = false, std::uint8_t unit = 0, bool alt = false) {
  return intent::MoveCursor{step, MoveFlags{extend, jump, alt, unit}};
}

TEST(KeyIntent, DecidesWithAndWithoutMacConventions) {
  const KeyContext list{};
  KeyContext arrows_off;
  arrows_off.arrows_off = true;
  KeyContext tabs;
  tabs.tab_cycles = true;
  tabs.space_toggles = true;
  tabs.renames = true;
  tabs.deletes_items = true;
  tabs.space_activates = true;
  KeyContext paged = list;
  paged.page_in_text = true;
  KeyContext by_brackets;
  by_brackets.reorder_mode = 0;
  KeyContext by_alt_arrows;
  by_alt_arrows.reorder_mode = 1;
  KeyContext alt_moves;
  alt_moves.alt_arrows_move = true;
  alt_moves.single_line = true;
  KeyContext text;
  text.edits_text = true;
  KeyContext single_text = text;
  single_text.single_line = true;
  KeyContext area_text = text;
  area_text.arrows_off = true;
  KeyContext no_moves;
  no_moves.arrow_moves_off = true;

  struct Case {
    const char* what;
    bool mac;
    Key key;
    Modifiers mods;
    const KeyContext& context;
    std::optional<KeyIntent> want;
  };
  const Case cases[] = {
      {"shift+up extends", false, Key::Up, kShift, list, move(K::Up, true)},
      {"arrows off gives nothing", false, Key::Up, kShift, arrows_off, std::nullopt},
      {"mac cmd+left goes to the line start", true, Key::Left, kCmd, list, move(K::Home, false, true, 2)},
      {"mac alt+left moves a word", true, Key::Left, kAlt, list, move(K::Left, false, false, 1)},
      {"mac control+left gives nothing", true, Key::Left, kCtrl, list, std::nullopt},
      {"cmd+left elsewhere moves a word", false, Key::Left, kCmd, list, move(K::Left, false, true, 1)},
      {"mac cmd+down goes to the end of the document", true, Key::Down, kCmd, list, move(K::End, false, true, 4)},
      {"alt+up is its own intent", false, Key::Up, kAlt, list, KeyIntent{intent::AltUp{}}},
      {"plain arrow moves can be off", false, Key::Down, kNone, no_moves, std::nullopt},
      {"shift+F10 everywhere", true, Key::F10, kShift, list, KeyIntent{intent::ContextMenu{}}},
      {"menu key without mac conventions", false, Key::Menu, kNone, list, KeyIntent{intent::ContextMenu{}}},
      {"no menu key on the mac", true, Key::Menu, kNone, list, std::nullopt},
      {"F2 renames", false, Key::F2, kNone, tabs, KeyIntent{intent::Rename{}}},
      {"cmd+page down cycles tabs", false, Key::PageDown, kCmd, list, KeyIntent{intent::CycleTab{true}}},
      {"with page_in_text it moves a page", false, Key::PageDown, kCmd, paged, move(K::PageDown, false, true)},
      {"plain page up moves a page", true, Key::PageUp, kShift, list, move(K::PageUp, true)},
      {"control+tab cycles on the mac", true, Key::Tab, Modifiers{.ctrl = true, .shift = true}, tabs,
       KeyIntent{intent::CycleTab{false}}},
      {"cmd+tab cycles elsewhere", false, Key::Tab, kCmd, tabs, KeyIntent{intent::CycleTab{true}}},
      {"mac cmd+shift+] cycles tabs", true, Key::CloseBracket, kCmdShift, list, KeyIntent{intent::CycleTab{true}}},
      {"cmd+enter", false, Key::Enter, kCmd, list, KeyIntent{intent::CmdEnter{}}},
      {"space activates", false, Key::Space, kNone, tabs, KeyIntent{intent::ActivateItem{}}},
      {"cmd+space toggles", false, Key::Space, kCmd, tabs, KeyIntent{intent::ToggleSelect{}}},
      {"delete removes the item", false, Key::Delete, kNone, tabs, KeyIntent{intent::DeleteItem{}}},
      {"cmd+shift+] reorders to the end", true, Key::CloseBracket, kCmdShift, by_brackets,
       KeyIntent{intent::Reorder{true, true}}},
      {"cmd+[ reorders one back", false, Key::OpenBracket, kCmd, by_brackets, KeyIntent{intent::Reorder{false, false}}},
      {"alt+down reorders toward the end", false, Key::Down, kAlt, by_alt_arrows,
       KeyIntent{intent::Reorder{true, false}}},
      {"alt+left is across a vertical component's axis", false, Key::Left, kAlt, by_alt_arrows,
       move(K::Left, false, false, 0)},
      {"alt arrows move when asked", true, Key::Up, kAltShift, alt_moves, move(K::Up, true, false, 0, true)},
      {"but not sideways on a single line", true, Key::Right, kAlt, alt_moves, move(K::Right, false, false, 1)},
      {"text: backspace deletes a character", false, Key::Backspace, kNone, text, KeyIntent{intent::DeleteText{}}},
      {"text: cmd+delete deletes a word", false, Key::Delete, kCmd, text,
       KeyIntent{intent::DeleteText{true, false, 1}}},
      {"text: alt+backspace elsewhere gives nothing", false, Key::Backspace, kAlt, text, std::nullopt},
      {"text: mac cmd+backspace deletes the line", true, Key::Backspace, kCmd, single_text,
       KeyIntent{intent::DeleteText{false, false, 2}}},
      {"text area: modified delete gives nothing", false, Key::Delete, kShift, area_text, std::nullopt},
      {"text area: delete forward", false, Key::Delete, kNone, area_text,
       KeyIntent{intent::DeleteText{true, false, 0}}},
      {"home moves to the line start", false, Key::Home, kShift, list, move(K::Home, true, false, 2)},
      {"cmd+end goes to the document end", false, Key::End, kCmd, list, move(K::End, false, true, 4)},
      {"mac cmd+home gives nothing", true, Key::Home, kCmd, list, std::nullopt},
      {"letters give nothing", false, Key::A, kNone, tabs, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(key_intent(c.mac, c.key, c.mods, c.context), c.want) << c.what;
}

TEST(KeyIntent, HorizontalComponentsReorderWithLeftAndRight) {
  KeyContext strip;
  strip.reorder_mode = 1;
  strip.horizontal = true;
  EXPECT_EQ(key_intent(false, Key::Right, kAlt, strip), (KeyIntent{intent::Reorder{true, false}}));
  EXPECT_EQ(key_intent(false, Key::Left, kAlt, strip), (KeyIntent{intent::Reorder{false, false}}));
  EXPECT_EQ(key_intent(false, Key::Up, kAlt, strip), KeyIntent{intent::AltUp{}});
  strip.axis_reorder_off = true;
  EXPECT_EQ(key_intent(false, Key::Right, kAlt, strip), move(K::Right, false, false, 0));
}

TEST(LabelDigits, SplitsDigitsFromTheRest) {
  EXPECT_EQ(label_digits("Take 12b"), (std::vector<std::uint8_t>{1, 2}));
  EXPECT_EQ(label_without_digits("Take 12b"), "Take b");
  EXPECT_TRUE(label_digits("").empty());
}

TEST(IndexLists, CollectAndRetain) {
  const IndexRange ranges[] = {{2, 4}, {7, 7}, {0, 1}};
  EXPECT_EQ(collect_range_indices(ranges, IndexRange{9, 11}), (std::vector<std::size_t>{2, 3, 0, 9, 10}));
  const SlotGroup groups[] = {{0, 5, 0, 2}, {5, 10, 10, 11}};
  const SlotEntry entries[] = {{1, 0}, {1, 1}, {2, 1}, {6, 10}, {7, 3}};
  const std::size_t indices[] = {7, 1, 2, 6, 12};
  // 1 has both slots taken, 6 its only one; 12 is in no group.
  EXPECT_EQ(retain_open_indices(indices, groups, entries), (std::vector<std::size_t>{7, 2}));
}

}  // namespace

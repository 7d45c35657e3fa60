#include <gtest/gtest.h>

#include "tessaphon/gui/input.hpp"

namespace {

using namespace tessaphon::gui;

TEST(InputNames, KeysAndButtonsHaveTheirEnumeratorsSpelling) {
  struct Case {
    Key key;
    const char* name;
  };
  // Spread over the table, so that a name out of step with the enumeration shows.
  const Case cases[] = {{Key::ArrowDown, "ArrowDown"},
                        {Key::Space, "Space"},
                        {Key::Plus, "Plus"},
                        {Key::CloseBracket, "CloseBracket"},
                        {Key::Num0, "Num0"},
                        {Key::Num9, "Num9"},
                        {Key::A, "A"},
                        {Key::Z, "Z"},
                        {Key::F1, "F1"},
                        {Key::F20, "F20"},
                        {Key::F35, "F35"},
                        {Key::Menu, "Menu"},
                        {Key::IntlBackslash, "IntlBackslash"},
                        {Key::Questionmark, "Questionmark"},
                        {Key::CloseCurlyBracket, "CloseCurlyBracket"}};
  for (const auto& c : cases) {
    EXPECT_EQ(key_name(c.key), c.name);
    EXPECT_EQ(key_from_name(c.name), c.key) << c.name;
  }
  for (int i = 0; i <= static_cast<int>(Key::CloseCurlyBracket); ++i) {
    const auto key = static_cast<Key>(i);
    EXPECT_EQ(key_from_name(key_name(key)), key) << key_name(key);
  }
  for (const char* unknown : {"", "a", "arrowdown", "F36", "Num10"}) {
    EXPECT_EQ(key_from_name(unknown), std::nullopt) << unknown;
  }
  EXPECT_EQ(pointer_button_name(PointerButton::Secondary), "Secondary");
  EXPECT_EQ(pointer_button_from_name("Extra2"), PointerButton::Extra2);
  EXPECT_EQ(pointer_button_from_name("Left"), std::nullopt);
}

}  // namespace

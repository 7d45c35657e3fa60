#include <gtest/gtest.h>

#include <set>

#include "tessaphon/gui/context.hpp"
#include "tessaphon/gui/input.hpp"
#include "tessaphon/keymap/key.hpp"

namespace {

using namespace tessaphon::keymap;
namespace gui = tessaphon::gui;

TEST(KeyNames, NamesSecondNamesAndAliasesFoldAsciiCaseOnly) {
  struct Case {
    const char* name;
    std::optional<Key> key;
  };
  const Case cases[] = {
      {"A", Key::A},
      {"a", Key::A},
      {"nUm0", Key::Num0},
      {"0", Key::Num0},
      {"f12", Key::F12},
      {"pageup", Key::PageUp},
      {"PAGE DOWN", Key::PageDown},
      {"eSC", Key::Escape},
      {"\u238B", Key::Escape},
      {"\u2212", Key::Minus},
      {"-", Key::Minus},
      {"opencurlybracket", Key::OpenCurlyBracket},
      {"CLOSECURLYBRACKET", Key::CloseCurlyBracket},
      {"F35", Key::F35},
      {"Backquote", Key::Backtick},
      {"\\", Key::Backslash},
      {"'", Key::Quote},
      // Nothing else names a key.
      {"F36", std::nullopt},
      {"F0", std::nullopt},
      {"Numpad5", std::nullopt},
      {"Ctrl", std::nullopt},
      {"Shift", std::nullopt},
      {"Enter ", std::nullopt},
      {"\u00C9sc", std::nullopt},  // accented first letter: not ASCII folding
      {"", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(key_from_name(c.name), c.key) << c.name;
}

TEST(KeyNames, EveryKeyIsFoundByItsCanonicalName) {
  for (int code = 0; code < kKeyCount; ++code) {
    const auto key = static_cast<Key>(code);
    EXPECT_EQ(key_from_name(key_name(key)), key) << key_name(key);
  }
  EXPECT_EQ(key_name(Key::Num5), "5");
  EXPECT_EQ(key_name(Key::Equals), "=");
  EXPECT_EQ(key_name(Key::PageDown), "PageDown");
  EXPECT_EQ(key_name(Key::IntlBackslash), "IntlBackslash");
  EXPECT_EQ(key_name(Key::CloseCurlyBracket), "}");
}

TEST(KeyNames, TypedCharactersGiveCharacterKeysOnly) {
  struct Case {
    char32_t cp;
    std::optional<Key> key;
  };
  const Case cases[] = {
      {U'z', Key::Z},
      {U'Z', Key::Z},
      {U'7', Key::Num7},
      {U'+', Key::Plus},
      {U'}', Key::CloseCurlyBracket},
      {U'|', Key::Pipe},
      {U' ', std::nullopt},
      {U'\t', std::nullopt},
      {U'\u00E9', std::nullopt},
      {U'\u20AC', std::nullopt},
      {U'\u0444', std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(key_for_char(c.cp), c.key) << static_cast<int>(c.cp);
}

TEST(KeyToolkit, EveryKeyRoundTripsAndTheMappingIsOneToOne) {
  std::set<gui::Key> seen;
  for (int code = 0; code < kKeyCount; ++code) {
    const auto key = static_cast<Key>(code);
    const gui::Key toolkit = key_to_toolkit(key);
    EXPECT_TRUE(seen.insert(toolkit).second) << key_name(key);
    EXPECT_EQ(key_from_toolkit(toolkit), key) << key_name(key);
  }
  // Pairs by meaning, not by position in the two enumerations.
  EXPECT_EQ(key_to_toolkit(Key::Up), gui::Key::ArrowUp);
  EXPECT_EQ(key_to_toolkit(Key::Menu), gui::Key::Menu);
  EXPECT_EQ(key_to_toolkit(Key::Questionmark), gui::Key::Questionmark);
  EXPECT_EQ(gui::key_name(key_to_toolkit(Key::Num3)), "Num3");
  EXPECT_EQ(gui::key_name(key_to_toolkit(Key::F30)), "F30");
}

TEST(KeyToolkit, PlatformFollowsTheContextsOperatingSystem) {
  struct Case {
    gui::OperatingSystem os;
    KeyPlatform platform;
  };
  const Case cases[] = {
      {gui::OperatingSystem::Mac, KeyPlatform::Mac},
      {gui::OperatingSystem::Ios, KeyPlatform::Mac},
      {gui::OperatingSystem::Windows, KeyPlatform::Windows},
      {gui::OperatingSystem::Nix, KeyPlatform::Linux},
      {gui::OperatingSystem::Android, KeyPlatform::Linux},
      {gui::OperatingSystem::Unknown, KeyPlatform::Linux},
  };
  gui::Context context;
  EXPECT_EQ(key_platform(context), KeyPlatform::Linux);  // built for Linux
  for (const auto& c : cases) {
    context.set_os(c.os);
    EXPECT_EQ(key_platform(context), c.platform);
    EXPECT_EQ(keymap_ctrl_is_command(context), c.platform != KeyPlatform::Mac);
  }
}

TEST(KeyToolkit, ToolkitKeysMapToKeymapKeysByMeaning) {
  EXPECT_EQ(keymap_key_of(gui::Key::Escape), Key::Escape);
  EXPECT_EQ(keymap_key_of(gui::Key::Equals), Key::Equals);
  EXPECT_EQ(keymap_key_of(gui::Key::Num7), Key::Num7);
}

}  // namespace

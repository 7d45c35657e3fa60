#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "tessaphon/ui_contract/fonts/font_stack.hpp"

namespace tessaphon::ui_contract {
namespace {

using Names = std::vector<std::string>;
using gui::FontFamily;

std::vector<ScriptFace> cjk_catalogue() {
  return {
      {"Noto Sans CJK JP", "regular", {"Jpan"}, nullptr, std::nullopt, 0},
      {"Noto Sans CJK SC", "regular", {"Hans"}, nullptr, std::nullopt, 2},
      {"Noto Sans CJK TC", "regular", {"Hant"}, nullptr, std::nullopt, 3},
      {"Noto Sans CJK HK", "regular", {"Hant-HK"}, nullptr, std::nullopt, 4},
      {"Noto Sans CJK KR", "regular", {"Kore"}, nullptr, std::nullopt, 1},
      {"Noto Sans CJK JP", "Bold", {"Jpan"}, nullptr, std::nullopt, 0},
      {"Noto Sans Arabic", "regular", {"Arab"}, nullptr, std::nullopt, 0},
  };
}

Names family(const FontSetup& setup, const FontFamily& key) {
  auto it = setup.definitions.families.find(key);
  return it == setup.definitions.families.end() ? Names{"<missing>"} : it->second;
}

TEST(FontStack, CjkFallbacksFollowTheUiLanguage) {
  const Names builtin{"Inter-Regular", "Ubuntu-Light", "tessaphon-icons"};
  auto with = [&](Names head, Names rest) {
    head.insert(head.begin(), builtin.begin(), builtin.end());
    head.insert(head.end(), rest.begin(), rest.end());
    return head;
  };
  const Names arabic{"Noto Sans Arabic regular"};
  struct Case {
    const char* locale;
    Names proportional;
  };
  const Case cases[] = {
      {"en", with({"Noto Sans CJK JP regular", "Noto Sans CJK SC regular", "Noto Sans CJK TC regular",
                   "Noto Sans CJK HK regular", "Noto Sans CJK KR regular"}, arabic)},
      {"ja", with({"Noto Sans CJK JP regular", "Noto Sans CJK SC regular", "Noto Sans CJK TC regular",
                   "Noto Sans CJK HK regular", "Noto Sans CJK KR regular"}, arabic)},
      {"zh-TW", with({"Noto Sans CJK TC regular", "Noto Sans CJK HK regular", "Noto Sans CJK SC regular",
                      "Noto Sans CJK JP regular", "Noto Sans CJK KR regular"}, arabic)},
      {"zh-HK", with({"Noto Sans CJK HK regular", "Noto Sans CJK TC regular", "Noto Sans CJK SC regular",
                      "Noto Sans CJK JP regular", "Noto Sans CJK KR regular"}, arabic)},
      {"ko", with({"Noto Sans CJK KR regular", "Noto Sans CJK JP regular", "Noto Sans CJK SC regular",
                   "Noto Sans CJK TC regular", "Noto Sans CJK HK regular"}, arabic)},
  };
  for (const Case& c : cases) {
    FontsConfig config;
    config.locale = c.locale;
    config.catalogue = cjk_catalogue();
    const FontSetup setup = font_stack_build(config);
    EXPECT_EQ(family(setup, FontFamily::proportional()), c.proportional) << c.locale;
  }
  FontsConfig japanese;
  japanese.locale = "ja";
  japanese.catalogue = cjk_catalogue();
  const FontSetup setup = font_stack_build(japanese);
  // At weight 600 the bold Japanese face comes before the regular one of the same rank.
  const Names semibold = family(setup, FontFamily::named("semibold"));
  ASSERT_GE(semibold.size(), 5u);
  EXPECT_EQ(semibold[3], "Noto Sans CJK JP Bold");
  EXPECT_EQ(semibold[4], "Noto Sans CJK JP regular");
  EXPECT_EQ(setup.roles.size(), 4u);
  EXPECT_TRUE(setup.tails.at(FontFamily::proportional()).empty());
}

TEST(FontStack, DefaultsAndOrderForOtherScripts) {
  FontsConfig plain;
  const FontSetup defaults = font_stack_build(plain);
  EXPECT_EQ(family(defaults, FontFamily::proportional()), (Names{"Inter-Regular", "Ubuntu-Light", "tessaphon-icons"}));
  EXPECT_EQ(family(defaults, FontFamily::monospace()), (Names{"Hack", "Ubuntu-Light", "tessaphon-icons"}));
  EXPECT_EQ(family(defaults, FontFamily::named("semibold")), (Names{"Inter-SemiBold", "Ubuntu-Light", "tessaphon-icons"}));
  EXPECT_EQ(family(defaults, FontFamily::named("signature")), family(defaults, FontFamily::proportional()));

  FontsConfig arabic;
  arabic.locale = "ar";
  arabic.catalogue = {{"Noto Sans Arabic", "regular", {"Arab"}, nullptr, std::nullopt, 0}};
  const FontSetup setup = font_stack_build(arabic);
  EXPECT_EQ(family(setup, FontFamily::proportional()).front(), "Noto Sans Arabic regular");
  EXPECT_EQ(family(setup, FontFamily::monospace()).front(), "Hack");
  EXPECT_EQ(family(setup, FontFamily::monospace()).back(), "Noto Sans Arabic regular");

  FontsConfig overridden;
  overridden.role_overrides = {{FontFamily::monospace(), std::nullopt, std::nullopt, 600, false}};
  const FontSetup changed = font_stack_build(overridden);
  EXPECT_EQ(changed.roles[1], std::make_pair(FontFamily::monospace(), std::uint16_t{600}));
}

std::shared_ptr<const std::vector<std::uint8_t>> file_bytes(const char* path) {
  std::ifstream in(path, std::ios::binary);
  return std::make_shared<const std::vector<std::uint8_t>>(std::istreambuf_iterator<char>(in),
                                                           std::istreambuf_iterator<char>());
}

TEST(FontStack, TailFacesAnswerForWhatTheMainListLacks) {
  FontsConfig config;
  config.faces = {{"Custom", {FontFamily::proportional()},
                   gui::FontData{file_bytes("/usr/share/fonts/truetype/hack/Hack-Regular.ttf"), 0, {}, {}}}};
  config.emoji_color = gui::FontData{file_bytes("/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc"), 0, {}, {}};
  const FontSetup setup = font_stack_build(config);
  EXPECT_EQ(family(setup, FontFamily::proportional()), Names{"Custom"});
  EXPECT_FALSE(setup.definitions.families.contains(FontFamily::named("semibold")));
  EXPECT_EQ(setup.tails.at(FontFamily::proportional()), (Names{"emoji-color", "Ubuntu-Light", "tessaphon-icons"}));
  EXPECT_EQ(resolve_tail_face(setup, FontFamily::proportional(), U"\u4E2D"), "emoji-color");
  EXPECT_EQ(resolve_tail_face(setup, FontFamily::proportional(), U"\u0561"), "Ubuntu-Light");
  // Split over two faces: the face of the first character.
  EXPECT_EQ(resolve_tail_face(setup, FontFamily::proportional(), U"\u0561\u4E2D"), "Ubuntu-Light");
  EXPECT_EQ(resolve_tail_face(setup, FontFamily::named("unknown"), U"\u4E2D"), "emoji-color");

  FontSlot slot;
  font_setup_commit(setup, slot);
  EXPECT_EQ(slot.definitions.families.at(FontFamily::proportional()), Names{"Custom"});
  ASSERT_TRUE(slot.hooks.tail_resolver);
  EXPECT_EQ(slot.hooks.tail_resolver(FontFamily::proportional(), U"\u4E2D"), "emoji-color");
}

TEST(FontChain, ScriptKeysAndCoverage) {
  EXPECT_EQ(script_keys({"Jpan", "Hani", "Kore", "Hant-HK", "Latn"}),
            (Names{"Hani", "Hira", "Kana", "Hang", "Hant-HK", "Latn"}));
  EXPECT_TRUE(script_list_contains({"Hant"}, "Bopo"));
  EXPECT_TRUE(script_list_contains({"Hant-HK"}, "Hani"));
  EXPECT_FALSE(script_list_contains({"Hans"}, "Bopo"));
  EXPECT_EQ(style_fit("SemiBold", 600), 0u);
  EXPECT_EQ(style_fit("regular", 600), 1u);
  EXPECT_EQ(style_fit("semibold", 400), std::nullopt);

  FontsConfig config;
  config.catalogue = {{"Other", "regular", {"Jpan"}, nullptr, std::nullopt, 0},
                      {"BIZ UDPGothic", "regular", {"Jpan"}, nullptr, std::nullopt, 0},
                      {"Chosen UI", "regular", {"Jpan"}, nullptr, std::nullopt, 0}};
  config.family_preferences = {{"Jpan", "Chosen"}};
  EXPECT_EQ(font_script_fallbacks(config, "Hani", 3, 400), (std::vector<std::size_t>{2, 1, 0}));
}

}  // namespace
}  // namespace tessaphon::ui_contract

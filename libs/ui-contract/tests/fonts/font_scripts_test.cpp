#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "tessaphon/ui_contract/fonts/font_scripts.hpp"

namespace tessaphon::ui_contract {
namespace {

std::string show(std::optional<ScriptCode> script) { return script ? std::string(*script) : "none"; }

TEST(FontScripts, ScriptsOfCharactersAndTexts) {
  struct Case {
    char32_t c;
    const char* script;
  };
  const Case chars[] = {{0x2615, "Zsye"}, {0x2600, "Zsym"}, {0x1F004, "Zsye"}, {0x1F0A1, "Zsym"},
                        {0x001F, "none"}, {0x0041, "Latn"}, {0x3042, "Hira"}, {0xAC00, "Hang"},
                        {0x2200, "Zmth"}, {0x10FFFF, "none"}, {0x20000, "Hani"}, {0x07C0, "none"}};
  for (const Case& c : chars) EXPECT_EQ(show(script_of_char(c.c)), c.script) << std::hex << static_cast<std::uint32_t>(c.c);
  struct TextCase {
    const char* text;
    const char* script;
  };
  const TextCase texts[] = {{"\u2600\uFE0F", "Zsye"}, {"\U0001F600\uFE0E", "Zsym"}, {"\u2600", "Zsym"},
                            {"", "none"},            {"a\uFE0F", "Zsye"},         {"\x1F" "a", "none"}};
  for (const TextCase& t : texts) EXPECT_EQ(show(text_script(t.text)), t.script) << t.text;
  EXPECT_EQ(show(fallback_script(0x3042)), "Kana");
  EXPECT_EQ(show(fallback_script(0x0416)), "none");
  EXPECT_EQ(show(fallback_script(0x0E01)), "Thai");
  EXPECT_EQ(show(fallback_script(0x1F600)), "none");
}

gui::FontBytes file_bytes(const char* path) {
  std::ifstream in(path, std::ios::binary);
  return std::make_shared<const std::vector<std::uint8_t>>(std::istreambuf_iterator<char>(in),
                                                           std::istreambuf_iterator<char>());
}

TEST(FontScripts, EmojiFacesAndWeightPinning) {
  const auto dejavu = file_bytes("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
  EXPECT_FALSE(classify_emoji_face({"My EMOJI face", nullptr}).unusable_for_emoji);
  EXPECT_TRUE(classify_emoji_face({"DejaVu", dejavu}).unusable_for_emoji);
  EXPECT_TRUE(classify_emoji_face({"broken", std::make_shared<const std::vector<std::uint8_t>>(4, 0)})
                  .unusable_for_emoji);
  FaceRecord fixed{"DejaVu", dejavu};
  EXPECT_FALSE(font_set_weight_axis(fixed, 700));  // no variation axes
  EXPECT_TRUE(fixed.variations.empty());
}

}  // namespace
}  // namespace tessaphon::ui_contract

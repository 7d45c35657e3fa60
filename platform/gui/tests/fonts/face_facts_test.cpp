#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <vector>

#include "tessaphon/gui/fonts/face_facts.hpp"
#include "tessaphon/gui/fonts/font_definitions.hpp"

namespace tessaphon::gui {
namespace {

std::vector<std::uint8_t> read_file(const char* path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// The system's DejaVu Sans and Noto CJK collection, as the build machine installs them.
TEST(FaceFacts, ReadsNamesAxesAndCoverage) {
  const auto dejavu = read_file("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
  ASSERT_FALSE(dejavu.empty());
  auto facts = read_face_facts(dejavu, 0);
  ASSERT_TRUE(facts) << facts.error();
  EXPECT_EQ(facts->family, "DejaVu Sans");
  EXPECT_EQ(facts->style, "Book");
  EXPECT_FALSE(facts->has_color_tables);
  EXPECT_FALSE(facts->weight_axis);
  EXPECT_TRUE(face_covers(dejavu, 0, U"Abc\u0416"));
  EXPECT_FALSE(face_covers(dejavu, 0, U"\u4E2D"));

  const auto cjk = read_file("/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc");
  ASSERT_FALSE(cjk.empty());
  auto korean = read_face_facts(cjk, 1);
  ASSERT_TRUE(korean);
  EXPECT_GT(korean->faces_in_file, 2u);
  EXPECT_TRUE(face_covers(cjk, 1, U"\uD55C\u4E2D"));

  EXPECT_EQ(read_face_facts(std::vector<std::uint8_t>{1, 2, 3}, 0).error(), "the font file cannot be read");
  EXPECT_FALSE(face_covers(dejavu, 7, U"A"));
}

TEST(FontDefinitions, AddingAFaceReplacesOnlyThatName) {
  FontDefinitions definitions;
  definitions.families[FontFamily::proportional()] = {"a"};
  add_font_face(definitions, "a", std::make_shared<FontData>(FontData{nullptr, 1}));
  add_font_face(definitions, "a", std::make_shared<FontData>(FontData{nullptr, 2}));
  EXPECT_EQ(definitions.font_data.size(), 1u);
  EXPECT_EQ(definitions.font_data["a"]->index, 2u);
  EXPECT_EQ(definitions.families[FontFamily::proportional()], std::vector<std::string>{"a"});
  EXPECT_EQ(FontFamily::named("bold"), FontFamily::named("bold"));
  EXPECT_NE(FontFamily::named("bold"), FontFamily::proportional());
}

}  // namespace
}  // namespace tessaphon::gui

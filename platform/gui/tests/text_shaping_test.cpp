#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "tessaphon/gui/text_shaping.hpp"
#include "text_fonts.hpp"

namespace {

using namespace tessaphon::gui;
using tessaphon::gui::testing::face_file;

// hb-shape's line "[gid=cluster@dx,dy+advance|...]" as glyphs.
std::vector<ShapedGlyph> parse_hb_shape(const std::string& line) {
  std::vector<ShapedGlyph> glyphs;
  std::size_t pos = line.find('[');
  while (pos != std::string::npos && pos + 1 < line.size()) {
    ++pos;
    const std::size_t end = line.find_first_of("|]", pos);
    const std::string item = line.substr(pos, end - pos);
    ShapedGlyph g;
    unsigned gid = 0;
    unsigned cluster = 0;
    int dx = 0;
    int dy = 0;
    int advance = 0;
    if (std::sscanf(item.c_str(), "%u=%u@%d,%d+%d", &gid, &cluster, &dx, &dy, &advance) == 5) {
      g = {gid, cluster, advance, 0, dx, dy};
    } else if (std::sscanf(item.c_str(), "%u=%u+%d", &gid, &cluster, &advance) == 3) {
      g = {gid, cluster, advance, 0, 0, 0};
    } else {
      break;
    }
    glyphs.push_back(g);
    pos = line[end] == '|' ? end : std::string::npos;
  }
  return glyphs;
}

std::string glyph_text(const std::vector<ShapedGlyph>& glyphs) {
  std::string out;
  for (const ShapedGlyph& g : glyphs) {
    out += std::to_string(g.glyph_id) + "=" + std::to_string(g.cluster) + "@" +
           std::to_string(g.x_offset) + "," + std::to_string(g.y_offset) + "+" +
           std::to_string(g.x_advance) + " ";
  }
  return out;
}

TEST(TextShaping, GlyphsClustersAndAdvancesEqualHbShapeOnTheSameFaces) {
  struct Case {
    const char* what;
    const char* font;
    std::uint32_t index;
    const char* text;
    ShapeDirection direction;
  };
  const Case cases[] = {
      {"Latin with kerning and a ligature", tessaphon::gui::testing::kDejaVuSans, 0,
       "AVATAR office Wave", ShapeDirection::LeftToRight},
      {"combining marks", tessaphon::gui::testing::kDejaVuSans, 0, "e\xcc\x81 n\xcc\x83",
       ShapeDirection::LeftToRight},
      {"Arabic joining, right to left", tessaphon::gui::testing::kDejaVuSans, 0,
       "\xd9\x85\xd8\xb1\xd8\xad\xd8\xa8\xd8\xa7", ShapeDirection::RightToLeft},
      {"Hebrew, right to left", tessaphon::gui::testing::kDejaVuSans, 0,
       "\xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d", ShapeDirection::RightToLeft},
      {"CJK from a collection", tessaphon::gui::testing::kNotoSansCjk, 0,
       "\xe4\xb8\xad\xe6\x96\x87\xe3\x80\x82", ShapeDirection::LeftToRight},
  };
  for (const Case& c : cases) {
    const auto ours = shape_text(*face_file(c.font, c.index), c.text, c.direction);
    ASSERT_TRUE(ours) << c.what << ": " << ours.error();
    const std::string path = ::testing::TempDir() + "/hb_shape_input.txt";
    std::ofstream(path) << c.text;
    const std::string command =
        std::string("hb-shape --no-glyph-names --utf8-clusters --font-funcs=ot --face-index=") +
        std::to_string(c.index) +
        (c.direction == ShapeDirection::RightToLeft ? " --direction=rtl" : " --direction=ltr") +
        " '" + c.font + "' --text-file='" + path + "'";
    FILE* pipe = ::popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr) << c.what;
    std::string line;
    char buffer[4096];
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) line += buffer;
    ASSERT_EQ(::pclose(pipe), 0) << c.what << ": is hb-shape (libharfbuzz-bin) installed?";
    const auto theirs = parse_hb_shape(line);
    ASSERT_FALSE(theirs.empty()) << c.what << ": " << line;
    EXPECT_EQ(glyph_text(*ours), glyph_text(theirs)) << c.what;
  }
}

}  // namespace

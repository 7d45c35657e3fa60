#include <gtest/gtest.h>

#include <cmath>

#include "tessaphon/gui/context.hpp"
#include "tessaphon/gui/fonts/fonts.hpp"
#include "text_fonts.hpp"

namespace {

using namespace tessaphon::gui;
using tessaphon::gui::testing::test_fonts;

TextFormat format(float size = 16.0f) {
  TextFormat f;
  f.size = size;
  f.color = {0, 0, 0, 1};
  return f;
}

std::string row_text(const Galley& g, std::size_t row) {
  return g.text.substr(g.rows[row].text_begin, g.rows[row].text_end - g.rows[row].text_begin);
}

// The clusters of a row's glyphs, left to right.
std::vector<std::uint32_t> clusters(const Galley& g, std::size_t row) {
  std::vector<std::uint32_t> out;
  for (std::uint32_t i = g.rows[row].first_glyph; i < g.rows[row].end_glyph; ++i)
    out.push_back(g.glyphs[i].cluster);
  return out;
}

TEST(TextLayout, RowsBreakBetweenWordsAndInsideAWordOnlyWhenAllowed) {
  Fonts fonts(test_fonts());
  const float word = fonts.layout(simple_request("alpha ", format()), 1.0f)->rows[0].rect.width();
  struct Case {
    const char* text;
    float width;
    bool anywhere;
    std::vector<std::string> rows;
  };
  const Case cases[] = {
      {"alpha alpha alpha", word * 2.2f, false, {"alpha alpha ", "alpha"}},
      {"alpha alpha alpha", 1e6f, false, {"alpha alpha alpha"}},
      // A word wider than the width stays whole unless breaking inside words is allowed.
      {"alphabetical", word * 0.5f, false, {"alphabetical"}},
      {"alphabetical", word * 0.5f, true, {"al", "ph", "ab", "et", "ic", "al"}},
      {"one\n\ntwo", 1e6f, false, {"one", "", "two"}},
  };
  for (const Case& c : cases) {
    LayoutRequest r = simple_request(c.text, format(), c.width);
    r.break_anywhere = c.anywhere;
    const auto g = fonts.layout(r, 1.0f);
    std::vector<std::string> rows;
    for (std::size_t i = 0; i < g->rows.size(); ++i) rows.push_back(row_text(*g, i));
    if (c.anywhere) {
      // Where the characters split depends on their widths; every row but one must fit.
      ASSERT_GT(rows.size(), 1u) << c.text;
      for (const GalleyRow& row : g->rows) EXPECT_LE(row.rect.width(), c.width + 0.01f) << c.text;
    } else {
      EXPECT_EQ(rows, c.rows) << c.text;
    }
    EXPECT_FALSE(g->elided);
  }
}

TEST(TextLayout, TheRowLimitEndsTheLastRowWithTheOverflowCharacter) {
  Fonts fonts(test_fonts());
  const float width = fonts.layout(simple_request("alpha alpha ", format()), 1.0f)->rect.width();
  struct Case {
    std::uint32_t max_rows;
    std::optional<char32_t> mark;
    std::size_t rows;
    bool elided;
  };
  const Case cases[] = {{1, U'\u2026', 1, true}, {2, U'\u2026', 2, true}, {0, U'\u2026', 3, false},
                        {1, std::nullopt, 1, true}, {3, U'\u2026', 3, false}};
  for (const Case& c : cases) {
    LayoutRequest r = simple_request("alpha alpha alpha alpha alpha alpha", format(), width);
    r.max_rows = c.max_rows;
    r.overflow_character = c.mark;
    const auto g = fonts.layout(r, 1.0f);
    ASSERT_EQ(g->rows.size(), c.rows) << c.max_rows;
    EXPECT_EQ(g->elided, c.elided) << c.max_rows;
    const GalleyRow& last = g->rows.back();
    EXPECT_LE(last.rect.width(), width + 0.01f);
    const PlacedGlyph& end = g->glyphs[last.end_glyph - 1];
    // The mark is the row's last glyph, standing at the end of the text the row shows.
    const bool marked = c.elided && c.mark.has_value();
    EXPECT_EQ(end.cluster == last.text_end && end.rect.width() > 0, marked) << c.max_rows;
  }
}

TEST(TextLayout, RightToLeftRunsAreShownInVisualOrder) {
  Fonts fonts(test_fonts());
  // "abc " then Hebrew "שלום" (bytes 4, 6, 8, 10).
  const std::string mixed = "abc \xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d";
  struct Case {
    TextDirection direction;
    bool rtl;
    std::vector<std::uint32_t> clusters;
  };
  const Case cases[] = {
      {TextDirection::Auto, false, {0, 1, 2, 3, 10, 8, 6, 4}},
      {TextDirection::LeftToRight, false, {0, 1, 2, 3, 10, 8, 6, 4}},
      // In a right-to-left paragraph the Latin word stands right of the Hebrew one.
      {TextDirection::RightToLeft, true, {10, 8, 6, 4, 3, 0, 1, 2}},
  };
  for (const Case& c : cases) {
    LayoutRequest r = simple_request(mixed, format());
    r.direction = c.direction;
    const auto g = fonts.layout(r, 1.0f);
    ASSERT_EQ(g->rows.size(), 1u);
    EXPECT_EQ(g->rows[0].rtl, c.rtl);
    EXPECT_EQ(clusters(*g, 0), c.clusters);
  }
  // Starting with a Hebrew letter, the paragraph is right to left by itself.
  const auto hebrew = fonts.layout(simple_request("\xd7\xa9\xd7\x9c abc", format()), 1.0f);
  EXPECT_TRUE(hebrew->rows[0].rtl);
}

TEST(TextLayout, CharactersTheFirstFaceLacksComeFromTheNextFaceOfTheFamily) {
  const std::string text = "A\xe4\xb8\xad";  // "A中"
  Fonts with(test_fonts(true));
  Fonts without(test_fonts(false));
  const auto g = with.layout(simple_request(text, format()), 1.0f);
  const auto missing = without.layout(simple_request(text, format()), 1.0f);
  ASSERT_EQ(g->glyphs.size(), 2u);
  EXPECT_NE(g->glyphs[1].glyph_id, 0u);
  EXPECT_GT(g->glyphs[1].rect.width(), 0.0f);
  ASSERT_EQ(missing->glyphs.size(), 2u);
  EXPECT_EQ(missing->glyphs[1].glyph_id, 0u);  // drawn as missing
  EXPECT_EQ(g->glyphs[0].glyph_id, missing->glyphs[0].glyph_id);
}

TEST(TextLayout, RowsAlignInTheWidthAndGlyphsSitOnWholePixels) {
  Fonts fonts(test_fonts());
  const float width = 300.0f;
  for (const float ppp : {1.0f, 1.5f, 2.0f}) {
    for (const TextAlign align : {TextAlign::Start, TextAlign::Center, TextAlign::End}) {
      LayoutRequest r = simple_request("Level meter", format(13.0f), width);
      r.align = align;
      const auto g = fonts.layout(r, ppp);
      const Rect row = g->rows[0].rect;
      const float free = width - row.width();
      const float expected = align == TextAlign::Start    ? 0.0f
                             : align == TextAlign::Center ? free * 0.5f
                                                          : free;
      EXPECT_NEAR(row.min.x, expected, 1.0f / ppp) << ppp;
      for (const PlacedGlyph& glyph : g->glyphs) {
        const float px = glyph.rect.min.x * ppp;
        EXPECT_NEAR(px, std::round(px), 1e-3f) << ppp;
      }
    }
  }
}

TEST(TextLayout, UnderlineAndStrikeThroughFollowTheirSections) {
  Fonts fonts(test_fonts());
  LayoutRequest r;
  r.text = "plain marked";
  TextFormat marked = format();
  marked.underline = {1.0f, {1, 0, 0, 1}};
  marked.strikethrough = {2.0f, {0, 0, 1, 1}};
  r.sections = {{0, 6, format()}, {6, 12, marked}};
  const auto g = fonts.layout(r, 1.0f);
  ASSERT_EQ(g->lines.size(), 2u);
  const PlacedGlyph& m = g->glyphs[6];
  EXPECT_NEAR(g->lines[0].from.x, m.pen_x, 1e-3f);
  EXPECT_NEAR(g->lines[0].to.x, g->rows[0].rect.max.x, 1e-3f);
  EXPECT_GT(g->lines[0].from.y, g->lines[1].from.y);  // underline below, strike above
  EXPECT_EQ(g->lines[1].width, 2.0f);
}

TEST(TextLayout, EqualRequestsShareAGalleyUntilAFramePassesWithoutThem) {
  Fonts fonts(test_fonts());
  const LayoutRequest r = simple_request("Tempo", format());
  const auto first = fonts.layout(r, 1.0f);
  EXPECT_EQ(fonts.layout(r, 1.0f), first);
  EXPECT_NE(fonts.layout(r, 2.0f), first);
  fonts.end_frame();
  EXPECT_EQ(fonts.layout(r, 1.0f), first);
  fonts.end_frame();
  fonts.end_frame();
  EXPECT_NE(fonts.layout(r, 1.0f), first);
}

TEST(TextLayout, FontsGivenToTheContextServeFromTheNextPassAndFillTheAtlas) {
  Context ctx;
  ctx.set_fonts(test_fonts(false));
  std::shared_ptr<const Galley> galley;
  const FullOutput out = ctx.run(RawInput{}, [&](Context& c) {
    galley = c.layout(simple_request("Hi", format()));
  });
  ASSERT_EQ(galley->glyphs.size(), 2u);
  EXPECT_GT(galley->glyphs[0].rect.width(), 0.0f);
  bool atlas = false;
  for (const auto& [id, delta] : out.textures_delta.set)
    atlas = atlas || (id == kFontTexture && delta.image->width == 2048);
  EXPECT_TRUE(atlas);
}

}  // namespace

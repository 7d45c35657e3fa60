#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "score_fixture.hpp"
#include "tessaphon/midi/score.hpp"

namespace tessaphon::midi {
namespace {

using namespace testing;

std::string svg(const std::vector<ScorePart>& parts, const ScoreMeta& meta, std::size_t max_bytes = kScoreMaxBytes) {
  auto text = export_score_svg(parts, meta, max_bytes);
  EXPECT_TRUE(text.has_value()) << text.error();
  return text ? *text : std::string();
}

// The lines of `text` that hold `piece`.
std::vector<std::string> lines_with(const std::string& text, const std::string& piece) {
  std::vector<std::string> found;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    if (line.find(piece) != std::string::npos) found.push_back(line);
  }
  return found;
}

TEST(ScoreSvg, AScoreWithoutPartsIsTheFrameOfOneSystem) {
  const ScoreMeta meta{"Tessaphon", "T", "", 4, false};
  EXPECT_EQ(svg({}, meta),
            "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"794\" height=\"268\" viewBox=\"0 0 794 268\" font-family=\"serif\">\n"
            "<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n"
            "<text x=\"397\" y=\"56\" font-size=\"24\" text-anchor=\"middle\">T</text>\n"
            "<line x1=\"52.0\" y1=\"110.0\" x2=\"52.0\" y2=\"138.0\" stroke=\"black\" stroke-width=\"1.5\"/>\n"
            "</svg>\n");
}

TEST(ScoreSvg, DrawsANamedPartWithANoteAndADottedRest) {
  const ScoreMeta meta{"Tessaphon", "A<B\tC", "Me & You", 2, true};
  const std::vector<ScorePart> parts = {{"Pno", {{{ev({60}, 4), ev({}, 12)}, 4, 4}}, false}};
  const std::string text = svg(parts, meta);
  EXPECT_EQ(text,
            "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"794\" height=\"268\" viewBox=\"0 0 794 268\" font-family=\"serif\">\n"
            "<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n"
            "<text x=\"397\" y=\"56\" font-size=\"24\" text-anchor=\"middle\">A&lt;B\tC</text>\n"
            "<text x=\"746\" y=\"84\" font-size=\"13\" text-anchor=\"end\">Me &amp; You</text>\n"
            "<text x=\"48\" y=\"128.0\" font-size=\"11\">Pno</text>\n"
            "<line x1=\"122.0\" y1=\"110.0\" x2=\"746\" y2=\"110.0\" stroke=\"black\" stroke-width=\"0.8\"/>\n"
            "<line x1=\"122.0\" y1=\"117.0\" x2=\"746\" y2=\"117.0\" stroke=\"black\" stroke-width=\"0.8\"/>\n"
            "<line x1=\"122.0\" y1=\"124.0\" x2=\"746\" y2=\"124.0\" stroke=\"black\" stroke-width=\"0.8\"/>\n"
            "<line x1=\"122.0\" y1=\"131.0\" x2=\"746\" y2=\"131.0\" stroke=\"black\" stroke-width=\"0.8\"/>\n"
            "<line x1=\"122.0\" y1=\"138.0\" x2=\"746\" y2=\"138.0\" stroke=\"black\" stroke-width=\"0.8\"/>\n"
            "<text x=\"123.0\" y=\"142.2\" font-size=\"36\">\U0001D11E</text>\n"
            "<line x1=\"449.0\" y1=\"110.0\" x2=\"449.0\" y2=\"138.0\" stroke=\"black\" stroke-width=\"1\"/>\n"
            "<text x=\"154.0\" y=\"102.0\" font-size=\"9\">1</text>\n"
            // middle C: one ledger line below the staff, an up stem
            "<line x1=\"155.0\" y1=\"145.0\" x2=\"169.0\" y2=\"145.0\" stroke=\"black\" stroke-width=\"0.8\"/>\n"
            "<ellipse cx=\"162.0\" cy=\"145.0\" rx=\"4.6\" ry=\"3.3\" transform=\"rotate(-20 162.0 145.0)\" fill=\"black\" "
            "stroke=\"black\" stroke-width=\"1.1\"/>\n"
            "<line x1=\"166.3\" y1=\"145.0\" x2=\"166.3\" y2=\"120.5\" stroke=\"black\" stroke-width=\"1\"/>\n"
            // the rest a quarter of the content in: 162 + 281 / 4 = 232.25, written to the even tenth
            "<rect x=\"227.8\" y=\"120.5\" width=\"9\" height=\"3.5\"/>\n"
            "<circle cx=\"239.2\" cy=\"120.5\" r=\"1.3\"/>\n"
            "<line x1=\"746.0\" y1=\"110.0\" x2=\"746.0\" y2=\"138.0\" stroke=\"black\" stroke-width=\"1\"/>\n"
            "<line x1=\"122.0\" y1=\"110.0\" x2=\"122.0\" y2=\"138.0\" stroke=\"black\" stroke-width=\"1.5\"/>\n"
            "</svg>\n");
  EXPECT_TRUE(reads_as_xml(text));
}

TEST(ScoreSvg, LaysOutSystemsFlagsTiesAndBothClefs) {
  const std::string text = svg(two_parts(), ScoreMeta{"Tessaphon", "", "", 0, false});
  EXPECT_EQ(text, data_text("two_parts.svg"));
  EXPECT_TRUE(reads_as_xml(text));
}

TEST(ScoreSvg, BarsPerSystemAreCountedFromOneToSixteen) {
  std::vector<ScorePart> parts = {{"p", std::vector<ScoreMeasure>(20), false}};
  struct Case {
    std::uint32_t bars;
    const char* height;
    std::size_t bar_lines;
  };
  const Case cases[] = {
      {0, "height=\"2358\"", 20},  // 20 systems of 110
      {1, "height=\"2358\"", 20},
      {16, "height=\"378\"", 32},  // 2 systems, every slot drawn
      {40, "height=\"378\"", 32},
  };
  for (const Case& c : cases) {
    const std::string text = svg(parts, ScoreMeta{"", "", "", c.bars, false});
    EXPECT_NE(text.find(c.height), std::string::npos) << c.bars;
    EXPECT_EQ(lines_with(text, "stroke-width=\"1\"/>").size(), c.bar_lines) << c.bars;
  }
}

TEST(ScoreSvg, ChordStemsPointDownFromTheMiddleLine) {
  // Treble positions: 64 is 0, 71 is 4, 72 is 5; 4 + 4 and 0 + 8 reach the middle line.
  struct Case {
    P pitches;
    const char* stem_x;
  };
  const Case cases[] = {
      {{71}, "x1=\"87.7\""},      // 4 + 4 = 8: down, left of the head
      {{64, 72}, "x1=\"96.3\""},  // 0 + 5 < 8: up
      {{64, 77}, "x1=\"87.7\""},  // 0 + 8: down
  };
  for (const Case& c : cases) {
    const std::string text = svg({{"p", {{{ev(c.pitches, 4)}, 4, 4}}, false}}, ScoreMeta{"", "", "", 1, false});
    const auto stems = lines_with(text, "stroke-width=\"1\"/>");
    ASSERT_EQ(stems.size(), 2u);  // the bar line, then the stem
    EXPECT_NE(stems[1].find(c.stem_x), std::string::npos) << stems[1];
  }
  const std::string whole = svg({{"p", {{{ev({67}, 16)}, 4, 4}}, false}}, ScoreMeta{"", "", "", 1, false});
  EXPECT_EQ(lines_with(whole, "stroke-width=\"1\"/>").size(), 1u);  // no stem on a whole note
  EXPECT_EQ(lines_with(whole, "fill=\"white\" stroke").size(), 1u);
}

TEST(ScoreSvg, LedgerLinesAboveTheStaff) {
  // Treble A5 (note 81) sits at position 11: one ledger line at 10.
  const std::string text = svg({{"p", {{{ev({81}, 4)}, 4, 4}}, false}}, ScoreMeta{"", "", "", 1, false});
  EXPECT_EQ(lines_with(text, "x1=\"85.0\"").size(), 1u);
  EXPECT_EQ(lines_with(text, "y1=\"103.0\" x2=\"99.0\" y2=\"103.0\"").size(), 1u);
}

TEST(ScoreSvg, RefusesScoresOutsideTheLimits) {
  for (const auto& c : over_the_limits()) {
    const auto text = export_score_svg(c.parts, c.meta, kScoreMaxBytes);
    ASSERT_FALSE(text.has_value()) << c.what;
    EXPECT_EQ(text.error(), "score exceeds supported notation limits") << c.what;
  }
  for (const auto& c : at_the_limits()) EXPECT_TRUE(check_score_limits(c.parts, c.meta).has_value()) << c.what;
}

TEST(ScoreSvg, RefusesOutputOverTheSizeLimit) {
  const auto parts = two_parts();
  const ScoreMeta meta{"Tessaphon", "", "", 0, false};
  const std::size_t size = data_text("two_parts.svg").size();
  EXPECT_TRUE(export_score_svg(parts, meta, size).has_value());
  EXPECT_EQ(export_score_svg(parts, meta, size - 1).error(), "score too large: over " + std::to_string(size - 1) + " bytes");
  EXPECT_EQ(export_score_svg(parts, meta, 0).error(), "score too large: over 0 bytes");
  EXPECT_TRUE(export_score_svg(parts, meta, SIZE_MAX).has_value());
}

TEST(ScoreText, EscapesMarkupAndKeepsWhiteSpaceLiteral) {
  struct Case {
    std::string text;
    std::string escaped;
  };
  const Case cases[] = {
      {"A & B", "A &amp; B"},
      {"<\"it's\">", "&lt;&quot;it's&quot;&gt;"},
      {"a\tb\nc\rd", "a\tb\nc\rd"},
      {"typed &#9; stays", "typed &amp;#9; stays"},
      {std::string("bell\x07 and \xEF\xBF\xBE gone"), "bell and  gone"},
      {"\xE2\x99\xAF", "\xE2\x99\xAF"},
  };
  for (const Case& c : cases) EXPECT_EQ(escape_xml_text(c.text), c.escaped) << c.text;
}

}  // namespace
}  // namespace tessaphon::midi

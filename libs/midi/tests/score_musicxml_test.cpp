#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "score_fixture.hpp"
#include "tessaphon/midi/score.hpp"

namespace tessaphon::midi {
namespace {

using namespace testing;

std::string musicxml(const std::vector<ScorePart>& parts, const ScoreMeta& meta, std::size_t max_bytes = kScoreMaxBytes) {
  auto text = export_score_musicxml(parts, meta, max_bytes);
  EXPECT_TRUE(text.has_value()) << text.error();
  return text ? *text : std::string();
}

const std::string kProlog =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>\n"
    "<!DOCTYPE score-partwise PUBLIC \"-//Recordare//DTD MusicXML 4.0 Partwise//EN\" "
    "\"http://www.musicxml.org/dtds/partwise.dtd\">\n"
    "<score-partwise version=\"4.0\">\n";

TEST(ScoreMusicXml, AScoreWithoutPartsHasAnEmptyPartList) {
  const std::string text = musicxml({}, ScoreMeta{"Tessaphon", "", "", 4, true});
  EXPECT_EQ(text, kProlog +
                      "  <work><work-title></work-title></work>\n"
                      "  <identification>\n"
                      "    <encoding><software>Tessaphon</software></encoding>\n"
                      "  </identification>\n"
                      "  <part-list>\n"
                      "  </part-list>\n"
                      "</score-partwise>\n");
  EXPECT_TRUE(reads_as_xml(text));
}

TEST(ScoreMusicXml, WritesPartsMeasuresChordsAndTies) {
  const std::vector<ScorePart> parts = {
      {"A & B", {}, false},
      {"Keys",
       {{{ev({60, 64, 67}, 6), ev({61}, 2, {61}, {61}), ev({70, 11}, 8, {}, {11})}, 4, 4}, {{}, 4, 4}},
       true}};
  const std::string text = musicxml(parts, ScoreMeta{"Me", "Tab\there", "", 1, false});
  EXPECT_EQ(text,
            kProlog +
                "  <work><work-title>Tab\there</work-title></work>\n"
                "  <identification>\n"
                "    <encoding><software>Me</software></encoding>\n"
                "  </identification>\n"
                "  <part-list>\n"
                "    <score-part id=\"P1\"><part-name>A &amp; B</part-name></score-part>\n"
                "    <score-part id=\"P2\"><part-name>Keys</part-name></score-part>\n"
                "  </part-list>\n"
                "  <part id=\"P1\">\n"
                "  </part>\n"
                "  <part id=\"P2\">\n"
                "    <measure number=\"1\">\n"
                "      <attributes><divisions>4</divisions><key><fifths>0</fifths></key><time><beats>4</beats>"
                "<beat-type>4</beat-type></time><clef><sign>F</sign><line>4</line></clef></attributes>\n"
                "      <note><pitch><step>C</step><octave>4</octave></pitch><duration>6</duration><voice>1</voice>"
                "<type>quarter</type><dot/></note>\n"
                "      <note><chord/><pitch><step>E</step><octave>4</octave></pitch><duration>6</duration><voice>1</voice>"
                "<type>quarter</type><dot/></note>\n"
                "      <note><chord/><pitch><step>G</step><octave>4</octave></pitch><duration>6</duration><voice>1</voice>"
                "<type>quarter</type><dot/></note>\n"
                "      <note><pitch><step>C</step><alter>1</alter><octave>4</octave></pitch><duration>2</duration>"
                "<tie type=\"stop\"/><tie type=\"start\"/><voice>1</voice><type>eighth</type><accidental>sharp</accidental>"
                "<notations><tied type=\"stop\"/><tied type=\"start\"/></notations></note>\n"
                "      <note><pitch><step>A</step><alter>1</alter><octave>4</octave></pitch><duration>8</duration>"
                "<voice>1</voice><type>half</type><accidental>sharp</accidental></note>\n"
                "      <note><chord/><pitch><step>B</step><octave>-1</octave></pitch><duration>8</duration>"
                "<tie type=\"stop\"/><voice>1</voice><type>half</type><notations><tied type=\"stop\"/></notations></note>\n"
                "    </measure>\n"
                "    <measure number=\"2\">\n"
                "    </measure>\n"
                "  </part>\n"
                "</score-partwise>\n");
  EXPECT_TRUE(reads_as_xml(text));
}

TEST(ScoreMusicXml, WritesTheSameScoreAsTheSvgPage) {
  const std::string text = musicxml(two_parts(), ScoreMeta{"Tessaphon", "Two", "Me", 0, false});
  EXPECT_EQ(text, data_text("two_parts.musicxml"));
  EXPECT_TRUE(reads_as_xml(text));
}

TEST(ScoreMusicXml, RepeatsTheTimeOnlyWhenItChanges) {
  std::vector<ScorePart> parts = {{"p", {{{}, 4, 4}, {{}, 4, 4}, {{}, 4, 4}, {{}, 3, 4}, {{}, 3, 8}}, false},
                                  {"q", {{{}, 3, 8}}, false}};
  const std::string text = musicxml(parts, ScoreMeta{});
  std::vector<std::string> blocks;
  for (std::size_t at = text.find("<attributes>"); at != std::string::npos; at = text.find("<attributes>", at + 1)) {
    blocks.push_back(text.substr(at, text.find('\n', at) - at));
  }
  const std::string treble = "<clef><sign>G</sign><line>2</line></clef>";
  const std::string first = "<attributes><divisions>4</divisions><key><fifths>0</fifths></key>";
  EXPECT_EQ(blocks, (std::vector<std::string>{
                        first + "<time><beats>4</beats><beat-type>4</beat-type></time>" + treble + "</attributes>",
                        "<attributes><time><beats>3</beats><beat-type>4</beat-type></time></attributes>",
                        "<attributes><time><beats>3</beats><beat-type>8</beat-type></time></attributes>",
                        first + "<time><beats>3</beats><beat-type>8</beat-type></time>" + treble + "</attributes>",
                    }));
}

TEST(ScoreMusicXml, RefusesScoresOutsideTheLimitsAndOverTheSize) {
  for (const auto& c : over_the_limits()) {
    const auto text = export_score_musicxml(c.parts, c.meta, kScoreMaxBytes);
    ASSERT_FALSE(text.has_value()) << c.what;
    EXPECT_EQ(text.error(), "score exceeds supported notation limits") << c.what;
  }
  const auto parts = two_parts();
  const ScoreMeta meta{"Tessaphon", "Two", "Me", 0, false};
  const std::size_t size = data_text("two_parts.musicxml").size();
  EXPECT_TRUE(export_score_musicxml(parts, meta, size).has_value());
  EXPECT_EQ(export_score_musicxml(parts, meta, size - 1).error(), "score too large: over " + std::to_string(size - 1) + " bytes");
  EXPECT_EQ(export_score_musicxml(parts, meta, 0).error(), "score too large: over 0 bytes");
}

}  // namespace
}  // namespace tessaphon::midi

#include <algorithm>
#include <string_view>

#include "score_text.hpp"
#include "tessaphon/midi/score.hpp"

namespace tessaphon::midi {

namespace {

// Durations count in sixteenths, four divisions to the quarter note.
std::string_view note_type(std::uint32_t sixteenths) {
  switch (sixteenths) {
    case 1: return "16th";
    case 2:
    case 3: return "eighth";
    case 4:
    case 6: return "quarter";
    case 8:
    case 12: return "half";
    default: return "whole";
  }
}

std::string_view dot(std::uint32_t sixteenths) {
  return sixteenths == 3 || sixteenths == 6 || sixteenths == 12 ? "<dot/>" : "";
}

bool contains(const std::vector<std::uint8_t>& notes, std::uint8_t note) { return std::ranges::find(notes, note) != notes.end(); }

void write_event(ScoreText& out, const ScoreEvent& e) {
  const Int duration{e.sixteenths};
  if (e.pitches.empty()) {
    out.put("      <note><rest/><duration>", duration, "</duration><voice>1</voice><type>", note_type(e.sixteenths), "</type>",
            dot(e.sixteenths), "</note>\n");
    return;
  }
  bool first = true;
  for (const std::uint8_t note : e.pitches) {
    const Spelling spelling = spell_pitch(note);
    const bool stop = contains(e.tie_stop, note);
    const bool start = contains(e.tie_start, note);
    out.put("      <note>", first ? "" : "<chord/>", "<pitch><step>", std::string_view("CDEFGAB").substr(spelling.step, 1),
            "</step>", spelling.sharp ? "<alter>1</alter>" : "", "<octave>", Int{note / 12 - 1}, "</octave></pitch><duration>",
            duration, "</duration>", stop ? "<tie type=\"stop\"/>" : "", start ? "<tie type=\"start\"/>" : "",
            "<voice>1</voice><type>", note_type(e.sixteenths), "</type>", dot(e.sixteenths),
            spelling.sharp ? "<accidental>sharp</accidental>" : "", stop || start ? "<notations>" : "",
            stop ? "<tied type=\"stop\"/>" : "", start ? "<tied type=\"start\"/>" : "", stop || start ? "</notations>" : "",
            "</note>\n");
    first = false;
  }
}

}  // namespace

std::expected<std::string, std::string> export_score_musicxml(std::span<const ScorePart> parts, const ScoreMeta& meta,
                                                              std::size_t max_bytes) {
  if (auto fits = check_score_limits(parts, meta); !fits) return std::unexpected(fits.error());
  ScoreText out(std::min(max_bytes, kScoreMaxBytes));
  const auto too_large = [&] { return std::unexpected(out.too_large()); };

  out.put("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>\n",
          "<!DOCTYPE score-partwise PUBLIC \"-//Recordare//DTD MusicXML 4.0 Partwise//EN\" "
          "\"http://www.musicxml.org/dtds/partwise.dtd\">\n",
          "<score-partwise version=\"4.0\">\n");
  if (!out.within_limit()) return too_large();
  out.put("  <work><work-title>", escape_xml_text(meta.title), "</work-title></work>\n", "  <identification>\n");
  if (!meta.composer.empty()) out.put("    <creator type=\"composer\">", escape_xml_text(meta.composer), "</creator>\n");
  out.put("    <encoding><software>", escape_xml_text(meta.software), "</software></encoding>\n", "  </identification>\n",
          "  <part-list>\n");
  for (std::size_t i = 0; i < parts.size(); ++i) {
    out.put("    <score-part id=\"P", Int{static_cast<long long>(i + 1)}, "\"><part-name>", escape_xml_text(parts[i].name),
            "</part-name></score-part>\n");
  }
  out.put("  </part-list>\n");
  if (!out.within_limit()) return too_large();

  for (std::size_t i = 0; i < parts.size(); ++i) {
    const ScorePart& part = parts[i];
    out.put("  <part id=\"P", Int{static_cast<long long>(i + 1)}, "\">\n");
    for (std::size_t n = 0; n < part.measures.size(); ++n) {
      const ScoreMeasure& m = part.measures[n];
      out.put("    <measure number=\"", Int{static_cast<long long>(n + 1)}, "\">\n");
      const bool first = n == 0;
      if (first || m.beats != part.measures[n - 1].beats || m.beat_type != part.measures[n - 1].beat_type) {
        out.put("      <attributes>", first ? "<divisions>4</divisions><key><fifths>0</fifths></key>" : "", "<time><beats>",
                Int{m.beats}, "</beats><beat-type>", Int{m.beat_type}, "</beat-type></time>",
                !first              ? ""
                : part.bass_clef ? "<clef><sign>F</sign><line>4</line></clef>"
                                 : "<clef><sign>G</sign><line>2</line></clef>",
                "</attributes>\n");
      }
      for (const ScoreEvent& e : m.events) write_event(out, e);
      out.put("    </measure>\n");
      if (!out.within_limit()) return too_large();
    }
    out.put("  </part>\n");
  }
  out.put("</score-partwise>\n");
  if (!out.within_limit()) return too_large();
  return std::move(out).take();
}

}  // namespace tessaphon::midi

#pragma once
// Small scores shared by the SVG and MusicXML tests.
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tessaphon/midi/score.hpp"
#include "tessaphon/xml/xml_reader.hpp"

namespace tessaphon::midi::testing {

using P = std::vector<std::uint8_t>;

inline ScoreEvent ev(P pitches, std::uint32_t sixteenths, P tie_start = {}, P tie_stop = {}) {
  return ScoreEvent{std::move(pitches), std::move(tie_start), std::move(tie_stop), sixteenths};
}

// A treble part of one measure (a dotted eighth C sharp tied on, a two-note sixteenth chord) and
// a bass part of two (a whole rest; in 3/4 an E2 half note and three rests), the first shorter.
inline std::vector<ScorePart> two_parts() {
  return {{"A", {{{ev({61}, 3, {61}), ev({71, 74}, 1)}, 4, 4}}, false},
          {"B", {{{ev({}, 16)}, 4, 4}, {{ev({40}, 8), ev({}, 4), ev({}, 2), ev({}, 1)}, 3, 4}}, true}};
}

inline std::string data_text(const std::string& name) {
  std::ifstream in(std::string(TESSAPHON_TEST_DATA) + "/" + name, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Reads a writer's output back with the project's XML reader, its document type declaration
// ignored, limits raised to the size of a score.
inline bool reads_as_xml(const std::string& text) {
  xml::XmlReadOptions options;
  options.max_input_bytes = xml::kXmlUnlimited;
  options.max_nodes = xml::kXmlUnlimited;
  options.max_attributes_total = xml::kXmlUnlimited;
  options.doctype_policy = xml::DoctypePolicy::Ignore;
  return read_xml_document(options, text).has_value();
}

// Scores that each break one notation limit, and the largest that keep within them.
struct LimitCase {
  const char* what;
  std::vector<ScorePart> parts;
  ScoreMeta meta;
};

inline std::vector<LimitCase> over_the_limits() {
  const auto one = [](ScoreEvent e) { return std::vector<ScorePart>{{"p", {{{std::move(e)}, 4, 4}}, false}}; };
  P seventeen(17, 60);
  std::vector<ScorePart> many_parts(4097);
  ScoreMeasure crowded;
  crowded.events.assign(129, ev({}, 1));
  std::vector<ScorePart> long_part = {{"p", std::vector<ScoreMeasure>(2001), false}};
  std::vector<ScorePart> named = {{std::string(8, 'n'), {}, false}};
  ScoreMeta big_title;
  big_title.title.assign(16'777'216 - 8 + 1, 't');
  return {
      {"5 sixteenths", one(ev({60}, 5)), {}},
      {"0 sixteenths", one(ev({}, 0)), {}},
      {"17 pitches", one(ev(seventeen, 4)), {}},
      {"17 ties", one(ev({60}, 4, seventeen)), {}},
      {"17 tie stops", one(ev({60}, 4, {}, seventeen)), {}},
      {"note 128", one(ev({128}, 4)), {}},
      {"tie to note 128", one(ev({60}, 4, {}, {128})), {}},
      {"4097 parts", many_parts, {}},
      {"129 events", {{"p", {crowded}, false}}, {}},
      {"2001 measures", long_part, {}},
      {"text over 16 MiB with the part names", named, big_title},
  };
}

inline std::vector<LimitCase> at_the_limits() {
  ScoreMeasure full;
  full.events.assign(128, ev({127}, 1, P(16, 127), P(16, 0)));
  full.events[0].pitches = P(16, 0);
  std::vector<ScorePart> long_part = {{"p", std::vector<ScoreMeasure>(2000), false}};
  std::vector<ScorePart> named = {{std::string(8, 'n'), {}, false}};
  ScoreMeta big_title;
  big_title.title.assign(16'777'216 - 8, 't');
  return {
      {"128 events of 16 pitches", {{"p", {full}, false}}, {}},
      {"4096 parts", std::vector<ScorePart>(4096), {}},
      {"2000 measures", long_part, {}},
      {"text of exactly 16 MiB", named, big_title},
  };
}

}  // namespace tessaphon::midi::testing

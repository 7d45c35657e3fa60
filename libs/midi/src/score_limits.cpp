#include <algorithm>
#include <array>

#include "tessaphon/midi/score.hpp"
#include "tessaphon/xml/xml_escape.hpp"

namespace tessaphon::midi {

namespace {

constexpr std::size_t kMaxParts = 4096;
constexpr std::size_t kMaxTextBytes = 16'777'216;
constexpr std::size_t kMaxMeasures = 2000;
constexpr std::size_t kMaxEvents = 128;
constexpr std::size_t kMaxPitches = 16;
constexpr std::array<std::uint32_t, 8> kDurations = {1, 2, 3, 4, 6, 8, 12, 16};

bool fits(const std::vector<std::uint8_t>& notes) {
  return notes.size() <= kMaxPitches && std::ranges::all_of(notes, [](std::uint8_t n) { return n < 128; });
}

bool event_fits(const ScoreEvent& e) {
  return std::ranges::find(kDurations, e.sixteenths) != kDurations.end() && fits(e.pitches) && fits(e.tie_start) &&
         fits(e.tie_stop);
}

}  // namespace

std::expected<void, std::string> check_score_limits(std::span<const ScorePart> parts, const ScoreMeta& meta) {
  const std::unexpected<std::string> refused("score exceeds supported notation limits");
  if (parts.size() > kMaxParts) return refused;
  // Each text is far below the address space, so the sum cannot wrap before it passes the limit.
  std::size_t text = meta.title.size() + meta.composer.size() + meta.software.size();
  if (text > kMaxTextBytes) return refused;
  for (const ScorePart& part : parts) {
    text += part.name.size();
    if (text > kMaxTextBytes) return refused;
    if (part.measures.size() > kMaxMeasures) return refused;
    for (const ScoreMeasure& m : part.measures) {
      if (m.events.size() > kMaxEvents || !std::ranges::all_of(m.events, event_fits)) return refused;
    }
  }
  return {};
}

std::string escape_xml_text(std::string_view text) {
  std::string escaped;
  xml::escape_xml_attribute_text(escaped, text);
  // Element content keeps these three as they are; an escaped ampersand can never be taken for
  // the start of one of these references, since it was turned into "&amp;" first.
  std::string out;
  out.reserve(escaped.size());
  for (std::size_t i = 0; i < escaped.size();) {
    const std::string_view rest = std::string_view(escaped).substr(i);
    if (rest.starts_with("&#9;")) {
      out += '\t';
      i += 4;
    } else if (rest.starts_with("&#10;")) {
      out += '\n';
      i += 5;
    } else if (rest.starts_with("&#13;")) {
      out += '\r';
      i += 5;
    } else {
      out += escaped[i++];
    }
  }
  return out;
}

}  // namespace tessaphon::midi

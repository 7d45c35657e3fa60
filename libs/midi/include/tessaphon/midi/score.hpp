#pragma once
// A score as the notation writers take it: parts of measures of rests, notes and chords whose
// durations are already plain or dotted values from a sixteenth to a whole note. The writers
// draw what they are given; quantising, splitting at bar lines and choosing clefs happen before.
#include <cstddef>
#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tessaphon::midi {

struct ScoreMeta {
  std::string software;  // written only to MusicXML
  std::string title;
  std::string composer;  // empty: none
  std::uint32_t bars_per_system = 4;  // 0 counts as 1, above 16 as 16
  bool show_part_names = true;
  friend bool operator==(const ScoreMeta&, const ScoreMeta&) = default;
};

// A rest when `pitches` is empty, one note for one pitch, a chord for several.
struct ScoreEvent {
  std::vector<std::uint8_t> pitches;    // MIDI note numbers
  std::vector<std::uint8_t> tie_start;  // tied from this event into the next
  std::vector<std::uint8_t> tie_stop;   // tied into this event from the previous
  std::uint32_t sixteenths = 4;         // 1, 2, 3, 4, 6, 8, 12 or 16
  friend bool operator==(const ScoreEvent&, const ScoreEvent&) = default;
};

struct ScoreMeasure {
  std::vector<ScoreEvent> events;  // in time order
  std::uint32_t beats = 4;         // the time signature, written only to MusicXML
  std::uint32_t beat_type = 4;
  friend bool operator==(const ScoreMeasure&, const ScoreMeasure&) = default;
};

struct ScorePart {
  std::string name;
  std::vector<ScoreMeasure> measures;
  bool bass_clef = false;  // false: treble clef
  friend bool operator==(const ScorePart&, const ScorePart&) = default;
};

// The largest output either writer produces, whatever limit the caller asks for.
inline constexpr std::size_t kScoreMaxBytes = 268'435'456;

// Refuses, with "score exceeds supported notation limits", more than 4096 parts, 16 MiB of text,
// 2000 measures in a part, 128 events in a measure, 16 pitches or ties in an event, a note
// number of 128 or more, or a duration that is not one of the eight values.
std::expected<void, std::string> check_score_limits(std::span<const ScorePart> parts, const ScoreMeta& meta);

// Text made safe for XML element content: markup characters escaped, characters XML cannot
// carry dropped, and tab, line feed and carriage return kept as they are.
std::string escape_xml_text(std::string_view text);

// One SVG page, or the limits refusal, or "score too large: over {limit} bytes" when the text
// grows past the smaller of `max_bytes` and kScoreMaxBytes.
std::expected<std::string, std::string> export_score_svg(std::span<const ScorePart> parts, const ScoreMeta& meta,
                                                         std::size_t max_bytes);

// A MusicXML 4.0 partwise document, with the same refusals as the SVG page.
std::expected<std::string, std::string> export_score_musicxml(std::span<const ScorePart> parts, const ScoreMeta& meta,
                                                              std::size_t max_bytes);

}  // namespace tessaphon::midi

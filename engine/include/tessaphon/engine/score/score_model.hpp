#pragma once
// The notation model behind the score exports: one staff per MIDI or instrument track, a common
// grid of measures from the meter map, and for each staff and measure the rests and chords on a
// sixteenth-note grid, with plain or dotted values from a whole note to a sixteenth, tied across
// bar lines and split values. Bounded so that every score stays within what the writers accept:
// 100,000 notes per staff, 2,000 measures, 128 events per measure, 16 pitches sounding at once.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "tessaphon/time/tempo_map.hpp"
#include "tessaphon/tssn/session.hpp"

namespace tessaphon::engine {

inline constexpr std::size_t kMaxStaffNotes = 100'000;
inline constexpr std::size_t kMaxScoreMeasures = 2'000;
inline constexpr std::size_t kMaxMeasureEvents = 128;
inline constexpr std::size_t kMaxSoundingPitches = 16;

// One note of a staff before engraving, in sixteenths; `end` is after `start`.
struct ScoreNote {
  std::int64_t start = 0;
  std::int64_t end = 0;
  std::uint8_t pitch = 0;
  friend bool operator==(const ScoreNote&, const ScoreNote&) = default;
};

// One measure of the common grid, in sixteenths.
struct ScoreMeasure {
  std::uint64_t start = 0;
  std::uint64_t length = 1;
  std::uint32_t numerator = 4;
  std::uint32_t denominator = 4;
  friend bool operator==(const ScoreMeasure&, const ScoreMeasure&) = default;
};

// A rest (no pitches, no ties) or a chord. `duration` is 16, 12, 8, 6, 4, 3, 2 or 1 sixteenths.
struct ScoreEvent {
  std::vector<std::uint8_t> pitches;    // ascending
  std::vector<std::uint8_t> tied_to;    // tied into the next event
  std::vector<std::uint8_t> tied_from;  // continuing a tie from the previous event
  std::uint32_t duration = 16;
  friend bool operator==(const ScoreEvent&, const ScoreEvent&) = default;
};

struct StaffMeasure {
  std::vector<ScoreEvent> events;  // at most 128
  std::uint32_t numerator = 4;
  std::uint32_t denominator = 4;
  friend bool operator==(const StaffMeasure&, const StaffMeasure&) = default;
};

struct ScoreStaff {
  std::string name;
  std::vector<StaffMeasure> measures;  // one per grid measure
  bool bass_clef = false;              // false: treble clef
  friend bool operator==(const ScoreStaff&, const ScoreStaff&) = default;
};

// The score's setup as the session stores it.
struct ScoreSetup {
  std::string title;
  std::string composer;
  std::uint32_t bars_per_system = 4;
  bool show_track_names = true;
  friend bool operator==(const ScoreSetup&, const ScoreSetup&) = default;
};

// The writers' options.
struct ScoreHeader {
  std::string software = "Tessaphon";
  std::string title;
  std::string composer;
  std::uint32_t bars_per_system = 4;
  bool hide_names = false;
  friend bool operator==(const ScoreHeader&, const ScoreHeader&) = default;
};

ScoreHeader score_header(const ScoreSetup& setup);

// The staves of the session's MIDI and instrument tracks in session order (only those in
// `filter` when given), a staff also for a track without notes. An empty result is the caller's
// to refuse.
std::vector<ScoreStaff> build_score(const tssn::Session& session,
                                    const std::optional<std::vector<std::uint64_t>>& filter = std::nullopt);

// The track's notes on the sixteenth grid: unmuted MIDI clips of the active playlist, notes that
// start inside their clip, cut at its end; at most 100,000.
std::vector<ScoreNote> track_score_notes(const tssn::Session& session, const tssn::Track& track);

// The measures from bar 1 up to the one that reaches `notes_end` (sixteenths; below 2 counts as
// 1), at most 2,000. A bar of a meter shorter than a sixteenth takes the signature length/16.
std::vector<ScoreMeasure> build_measure_grid(const time::TempoMapData& tempo, std::int64_t notes_end);

// A staff: its name, the bass clef when the mean pitch is below 57, the engraved measures.
ScoreStaff staff_from_notes(std::string name, std::span<const ScoreNote> notes,
                            std::span<const ScoreMeasure> grid);

// One list of events per grid measure.
std::vector<StaffMeasure> build_staff_measures(std::span<const ScoreMeasure> grid,
                                               std::span<const ScoreNote> notes);

}  // namespace tessaphon::engine

#pragma once
// The score behind the score exports, built in the writers' own records: one part (staff) per
// MIDI or instrument track, a common grid of measures from the meter map, and for each staff and
// measure the rests and chords on a sixteenth-note grid, with plain or dotted values from a whole
// note to a sixteenth, tied across bar lines and split values. Bounded so that every score stays within what the writers accept:
// 100,000 notes per staff, 2,000 measures, 128 events per measure, 16 pitches sounding at once.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "tessaphon/midi/score.hpp"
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

// One measure of the common grid, in sixteenths (the engine's own; the staves' measures are the
// writers' records).
struct ScoreMeasure {
  std::uint64_t start = 0;
  std::uint64_t length = 1;
  std::uint32_t numerator = 4;
  std::uint32_t denominator = 4;
  friend bool operator==(const ScoreMeasure&, const ScoreMeasure&) = default;
};

// The score's setup as the session stores it.
struct ScoreSetup {
  std::string title;
  std::string composer;
  std::uint32_t bars_per_system = 4;
  bool show_track_names = true;
  friend bool operator==(const ScoreSetup&, const ScoreSetup&) = default;
};

// The writers' options: the software's name and the setup's texts and layout.
midi::ScoreMeta score_header(const ScoreSetup& setup);

// The staves of the session's MIDI and instrument tracks in session order (only those in
// `filter` when given), a staff also for a track without notes. An empty result is the caller's
// to refuse.
std::vector<midi::ScorePart> build_score(const tssn::Session& session,
                                    const std::optional<std::vector<std::uint64_t>>& filter = std::nullopt);

// The track's notes on the sixteenth grid: unmuted MIDI clips of the active playlist, notes that
// start inside their clip, cut at its end; at most 100,000.
std::vector<ScoreNote> track_score_notes(const tssn::Session& session, const tssn::Track& track);

// The measures from bar 1 up to the one that reaches `notes_end` (sixteenths; below 2 counts as
// 1), at most 2,000. A bar of a meter shorter than a sixteenth takes the signature length/16.
std::vector<ScoreMeasure> build_measure_grid(const time::TempoMapData& tempo, std::int64_t notes_end);

// A staff: its name, the bass clef when the mean pitch is below 57, the engraved measures.
midi::ScorePart staff_from_notes(std::string name, std::span<const ScoreNote> notes,
                            std::span<const ScoreMeasure> grid);

// One measure of events per grid measure, with the grid measure's time signature.
std::vector<midi::ScoreMeasure> build_staff_measures(std::span<const ScoreMeasure> grid,
                                               std::span<const ScoreNote> notes);

}  // namespace tessaphon::engine

#pragma once
// Batch edits of a sequence's notes: quantize toward a swung grid, change durations and
// velocities, split by pitch, and the display name of a note number. Each changes only the field
// it names and never adds, removes or reorders notes.
#include <cstdint>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "tessaphon/midi/sequence.hpp"

namespace tessaphon::mix {

struct QuantizeOptions {
  std::int64_t grid_ticks = 240;  // 0 or less changes nothing
  float strength = 1.0f;          // fraction of the way to the grid line
  float swing = 0.0f;             // odd lines are late by a third of the spacing times this
};

// The grid line nearest `tick`: ties go to the earlier line.
std::int64_t nearest_grid_tick(std::int64_t tick, std::int64_t grid, double swing);

void quantize_notes(std::vector<midi::Note>& notes, const QuantizeOptions& options);

struct DurationSet {
  std::int64_t ticks = 1;
};
struct DurationAdd {
  std::int64_t ticks = 0;
};
struct DurationScale {
  float factor = 1.0f;
};
// Every note ends `gap` ticks before the next later note start of the whole list.
struct DurationLegato {
  std::int64_t gap = 0;
};
using DurationChange = std::variant<DurationSet, DurationAdd, DurationScale, DurationLegato>;
void change_note_durations(std::vector<midi::Note>& notes, const DurationChange& change);

struct VelocitySet {
  std::uint8_t velocity = 100;
};
struct VelocityAdd {
  std::int32_t amount = 0;
};
struct VelocityScale {
  float factor = 1.0f;
};
struct VelocityLimit {
  std::uint8_t a = 1;
  std::uint8_t b = 127;
};
using VelocityChange = std::variant<VelocitySet, VelocityAdd, VelocityScale, VelocityLimit>;
void change_note_velocities(std::vector<midi::Note>& notes, const VelocityChange& change);

// Copies of the notes within [lowest, highest] and of the others, each in input order.
std::pair<std::vector<midi::Note>, std::vector<midi::Note>> split_notes_by_pitch(const std::vector<midi::Note>& notes,
                                                                                 std::uint8_t lowest,
                                                                                 std::uint8_t highest);

// "C3" for note 60; sharps only.
std::string midi_note_name(std::uint8_t note);

}  // namespace tessaphon::mix

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "tessaphon/mix/midi_event_ops.hpp"

namespace tessaphon::mix {
namespace {

midi::Note note(std::int64_t start, std::int64_t length, std::uint8_t velocity = 100, std::uint8_t pitch = 60) {
  return {pitch, velocity, 64, 0, start, length};
}

TEST(MidiEventOps, QuantizeTable) {
  struct Case {
    std::int64_t start;
    float strength;
    float swing;
    std::int64_t expected;
  };
  for (const Case c : {Case{120, 1, 0, 0}, Case{360, 1, 0, 240}, Case{121, 1, 0, 240}, Case{300, 1, 1, 320},
                       Case{360, 1, 1, 320}, Case{150, 1, 1, 0}, Case{121, 0.5f, 0, 181}, Case{119, 0.5f, 0, 59},
                       Case{131, 0, 0, 131}, Case{-130, 1, 0, -240}}) {
    std::vector<midi::Note> notes{note(c.start, 0)};
    quantize_notes(notes, {240, c.strength, c.swing});
    EXPECT_EQ(notes[0].start, c.expected) << c.start << " strength " << c.strength << " swing " << c.swing;
    EXPECT_EQ(notes[0].length, 1);
  }
  std::vector<midi::Note> untouched{note(130, 100)};
  quantize_notes(untouched, {0, 1, 0});
  EXPECT_EQ(untouched[0].start, 130);
  quantize_notes(untouched, {240, std::nanf(""), 0});
  EXPECT_EQ(untouched[0].start, 130);
}

TEST(MidiEventOps, DurationTable) {
  std::vector<midi::Note> chord{note(0, 10), note(0, 2000), note(0, 5), note(480, 77)};
  auto legato = chord;
  change_note_durations(legato, DurationLegato{0});
  EXPECT_EQ(legato[0].length, 480);
  EXPECT_EQ(legato[1].length, 480);
  EXPECT_EQ(legato[3].length, 77);
  change_note_durations(chord, DurationLegato{480});
  EXPECT_EQ(chord[1].length, 1);
  std::vector<midi::Note> one{note(0, 100)};
  change_note_durations(one, DurationAdd{-1000});
  EXPECT_EQ(one[0].length, 1);
  one[0].length = 3;
  change_note_durations(one, DurationScale{0.5f});
  EXPECT_EQ(one[0].length, 2);
  change_note_durations(one, DurationSet{-5});
  EXPECT_EQ(one[0].length, 1);
  change_note_durations(one, DurationAdd{std::numeric_limits<std::int64_t>::max()});
  EXPECT_EQ(one[0].length, std::numeric_limits<std::int64_t>::max());
}

TEST(MidiEventOps, VelocityTable) {
  struct Case {
    VelocityChange change;
    std::uint8_t before;
    std::uint8_t after;
  };
  const Case cases[] = {{VelocitySet{0}, 50, 1},       {VelocityAdd{50}, 100, 127}, {VelocityScale{1.5f}, 85, 127},
                        {VelocityScale{1.5f}, 3, 5},   {VelocityLimit{100, 20}, 10, 20},
                        {VelocityLimit{100, 20}, 110, 100}, {VelocityAdd{-500}, 100, 1}};
  for (const auto& c : cases) {
    std::vector<midi::Note> notes{note(0, 1, c.before)};
    change_note_velocities(notes, c.change);
    EXPECT_EQ(notes[0].velocity, c.after) << static_cast<int>(c.before);
  }
}

TEST(MidiEventOps, SplitAndNames) {
  const std::vector<midi::Note> notes{note(0, 1, 100, 59), note(1, 1, 100, 60), note(2, 1, 100, 61)};
  const auto [inside, outside] = split_notes_by_pitch(notes, 60, 60);
  ASSERT_EQ(inside.size(), 1u);
  EXPECT_EQ(inside[0].pitch, 60);
  EXPECT_EQ(outside.size(), 2u);
  EXPECT_EQ(outside[1].pitch, 61);
  for (const auto& [n, name] : std::vector<std::pair<int, std::string>>{{0, "C-2"}, {11, "B-2"}, {12, "C-1"}, {60, "C3"}, {61, "C#3"}, {127, "G8"}}) {
    EXPECT_EQ(midi_note_name(static_cast<std::uint8_t>(n)), name);
  }
}

}  // namespace
}  // namespace tessaphon::mix

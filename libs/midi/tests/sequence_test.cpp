#include "tessaphon/midi/sequence.hpp"

#include <gtest/gtest.h>

#include <limits>

using namespace tessaphon::midi;

namespace {

Note note(std::int64_t start, std::uint8_t pitch, std::uint8_t channel, std::int64_t length,
          std::uint8_t velocity = 100) {
  return Note{.pitch = pitch, .velocity = velocity, .release_velocity = 64, .channel = channel,
              .start = start, .length = length};
}

CtrlEvent cc(std::int64_t tick, std::uint8_t number, std::int32_t value, std::uint8_t channel = 0) {
  return CtrlEvent{.tick = tick, .channel = channel, .kind = {CtrlKind::Kind::Cc, number}, .value = value};
}

CtrlEvent plain(std::int64_t tick, CtrlKind::Kind kind, std::int32_t value) {
  return CtrlEvent{.tick = tick, .channel = 0, .kind = {kind, 0}, .value = value};
}

}  // namespace

TEST(Sequence, CanonicalOrderOfNotesAndEvents) {
  Sequence s;
  s.notes = {note(0, 60, 0, 480, 90), note(0, 60, 0, 480, 80), note(0, 60, 0, 240), note(0, 60, 1, 10),
             note(0, 64, 0, 10), note(-5, 70, 0, 10)};
  s.ctrls = {cc(10, 7, 1), plain(5, CtrlKind::Kind::Program, 3), cc(5, 1, 2)};
  s.sysex = {{.tick = 9, .status = 0xF0, .data = {1}}, {.tick = 2, .status = 0xF7, .data = {2}}};
  sequence_sort_events(s);
  const std::vector<Note> notes = {note(-5, 70, 0, 10), note(0, 60, 0, 240), note(0, 60, 0, 480, 80),
                                   note(0, 60, 0, 480, 90), note(0, 60, 1, 10), note(0, 64, 0, 10)};
  EXPECT_EQ(s.notes, notes);
  // Events of one tick keep the order they came in, whatever their kind.
  const std::vector<CtrlEvent> ctrls = {plain(5, CtrlKind::Kind::Program, 3), cc(5, 1, 2), cc(10, 7, 1)};
  EXPECT_EQ(s.ctrls, ctrls);
  EXPECT_EQ(s.sysex.front().tick, 2);
}

TEST(Sequence, DuplicateRemoval) {
  struct Case {
    const char* what;
    Sequence in;
    Sequence out;
    std::size_t removed;
  };
  const Case cases[] = {
      {"the longer of two notes stays", {.notes = {note(0, 60, 0, 480), note(0, 60, 0, 960)}},
       {.notes = {note(0, 60, 0, 960)}}, 1},
      {"other channels are not duplicates", {.notes = {note(0, 60, 1, 480), note(0, 60, 0, 480)}},
       {.notes = {note(0, 60, 0, 480), note(0, 60, 1, 480)}}, 0},
      {"velocity plays no part; the first of equal lengths stays",
       {.notes = {note(0, 60, 0, 480, 30), note(0, 60, 0, 480, 20)}}, {.notes = {note(0, 60, 0, 480, 30)}}, 1},
      {"the last value wins at the first place",
       {.ctrls = {cc(100, 7, 10), cc(100, 10, 5), cc(100, 7, 20), cc(100, 7, 30), cc(101, 7, 40)}},
       {.ctrls = {cc(100, 7, 30), cc(100, 10, 5), cc(101, 7, 40)}}, 2},
      {"kinds without a number are told apart by kind",
       {.ctrls = {plain(3, CtrlKind::Kind::Program, 1), plain(3, CtrlKind::Kind::ChannelPressure, 2)}},
       {.ctrls = {plain(3, CtrlKind::Kind::Program, 1), plain(3, CtrlKind::Kind::ChannelPressure, 2)}}, 0},
      {"an empty sequence", {}, {}, 0},
  };
  for (const auto& c : cases) {
    Sequence s = c.in;
    EXPECT_EQ(sequence_remove_duplicates(s), c.removed) << c.what;
    EXPECT_EQ(s, c.out) << c.what;
  }
}

TEST(Sequence, EndTick) {
  constexpr auto max = std::numeric_limits<std::int64_t>::max();
  EXPECT_EQ(sequence_end_tick({}), 0);
  EXPECT_EQ(sequence_end_tick({.notes = {note(-100, 60, 0, 10)}}), -90);
  EXPECT_EQ(sequence_end_tick({.notes = {note(max - 5, 60, 0, 10)}}), max);
  EXPECT_EQ(sequence_end_tick({.notes = {note(0, 60, 0, 10)}, .ctrls = {cc(50, 1, 1)},
                               .sysex = {{.tick = 30, .status = 0xF0, .data = {}}}}),
            50);
}

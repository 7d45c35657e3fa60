#include "tessaphon/engine/io/midi_take/held_notes.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

namespace tessaphon::engine {
namespace {

struct Span {
  std::int64_t start, length;
  std::uint8_t release;
  friend bool operator==(const Span&, const Span&) = default;
  friend std::ostream& operator<<(std::ostream& out, const Span& s) {
    return out << "(" << s.start << ", " << s.length << ", rel " << int(s.release) << ")";
  }
};

std::vector<Span> close(const HeldNote& held, const NoteEnd& end, const TakeLoop& loop) {
  std::vector<midi::Note> notes;
  close_held_note(held, 60, 2, end, loop, notes);
  std::vector<Span> spans;
  for (const auto& n : notes) {
    EXPECT_EQ(n.pitch, 60);
    EXPECT_EQ(n.channel, 2);
    EXPECT_EQ(n.velocity, 100);
    spans.push_back({n.start, n.length, n.release_velocity});
  }
  return spans;
}

TEST(CloseHeldNote, OneNoteOrTwoAcrossTheLoopEnd) {
  constexpr auto kMin = std::numeric_limits<std::int64_t>::min();
  const TakeLoop off{};
  const TakeLoop loop{true, true, 1000};
  const TakeLoop loop_no_stamp{true, false, 1000};
  struct Case {
    const char* what;
    HeldNote held;
    NoteEnd end;
    TakeLoop loop;
    std::vector<Span> notes;
  };
  const Case cases[] = {
      {"plain note", {100, 0, 100, 100}, {350, 30, 0, 350}, off, {{100, 250, 30}}},
      {"starts and ends together", {500, 0, 100, 500}, {500, 30, 0, 500}, off, {{500, 1, 30}}},
      {"ends before it starts", {500, 0, 100, 500}, {200, 30, 0, 200}, off, {{500, 1, 30}}},
      {"saturating length", {kMin + 1, 0, 100, 0}, {std::numeric_limits<std::int64_t>::max(), 30, 0, 0},
       off, {{kMin + 1, std::numeric_limits<std::int64_t>::max(), 30}}},
      {"wrap into the next pass, stamp behind", {900, 0, 100, 900}, {100, 30, 1, 100}, loop,
       {{900, 100, 64}, {0, 100, 30}}},
      {"ended in pass 3: the loop is covered once", {900, 0, 100, 900}, {100, 30, 3, 100}, loop,
       {{900, 100, 64}, {0, 900, 30}}},
      {"next pass, stamp past its own", {300, 0, 100, 300}, {800, 30, 1, 1800}, loop,
       {{300, 700, 64}, {0, 300, 30}}},
      {"from the loop start, wrapped once", {0, 0, 100, 0}, {500, 30, 1, 1500}, loop, {{0, 1000, 64}}},
      {"wrap seen by the stamp alone", {900, 2, 100, 5900}, {50, 30, 2, 50}, loop,
       {{900, 100, 64}, {0, 50, 30}}},
      {"backwards stamp without wraps", {900, 2, 100, 5900}, {950, 30, 2, 50}, loop_no_stamp,
       {{900, 50, 30}}},
      {"same pass under loop recording", {100, 1, 100, 100}, {400, 30, 1, 400}, loop, {{100, 300, 30}}},
  };
  for (const auto& c : cases) EXPECT_EQ(close(c.held, c.end, c.loop), c.notes) << c.what;
}

TEST(HeldNotes, OfOneDeviceOrAll) {
  HeldNoteTable table;
  table[{0, 0, 60}] = {0, 0, 90, 0};
  table[{2, 0, 61}] = {0, 0, 90, 0};
  table[{2, 9, 36}] = {0, 0, 90, 0};
  table[{5, 2, 61}] = {0, 0, 90, 0};
  auto sorted = [](std::vector<HeldKey> keys) {
    std::sort(keys.begin(), keys.end(), [](const HeldKey& a, const HeldKey& b) {
      return std::tie(a.device, a.channel, a.pitch) < std::tie(b.device, b.channel, b.pitch);
    });
    return keys;
  };
  EXPECT_EQ(held_notes_of_device(table, kAllDevices).size(), 4u);
  EXPECT_EQ(sorted(held_notes_of_device(table, 2)), (std::vector<HeldKey>{{2, 0, 61}, {2, 9, 36}}));
  EXPECT_TRUE(held_notes_of_device(table, 7).empty());
}

}  // namespace
}  // namespace tessaphon::engine

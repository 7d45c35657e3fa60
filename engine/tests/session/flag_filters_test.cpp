#include "tessaphon/engine/session/flag_filters.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tessaphon/engine/io/midi_take/pending_notes.hpp"

namespace tessaphon::engine {
namespace {

using ::testing::ElementsAre;

std::vector<std::string> drain(TakenFlags taken) {
  std::vector<std::string> out;
  while (auto entry = taken.next()) out.push_back(*entry);
  return out;
}

TEST(FlagFilters, ScoreTextsAreTakenByTheirWholePrefix) {
  FlagSet flags = {"score.title=A", "score.titles", "score.composer=", "edit.snap_to_grid", "score.title"};
  EXPECT_THAT(drain(take_score_text_flags(flags)), ElementsAre("score.composer=", "score.title=A"));
  EXPECT_THAT(flags, ElementsAre("edit.snap_to_grid", "score.title", "score.titles"));
}

TEST(FlagFilters, ADroppedFilterLeavesWhatItDidNotReach) {
  FlagSet flags = {"disk.track.1=/a", "disk.track.2=/b", "disk.track.3=/c", "disk.root=/r"};
  {
    auto taken = take_flags_with_prefix(flags, "disk.track.2=");
    EXPECT_EQ(taken.next(), "disk.track.2=/b");
    EXPECT_EQ(taken.next(), std::nullopt);
  }
  {
    auto taken = take_flags_with_prefix(flags, "disk.track.");
    EXPECT_EQ(taken.next(), "disk.track.1=/a");
  }
  EXPECT_THAT(flags, ElementsAre("disk.root=/r", "disk.track.3=/c"));
}

TEST(PendingNotes, DropsOldNotesOfOneChannelOrOfAll) {
  const HeldNoteTable notes = {{{0, 3, 60}, {100}}, {{0, 3, 61}, {900}}, {{0, 4, 60}, {100}}, {{1, 4, 62}, {50}}};
  struct Case {
    std::uint8_t channel;
    std::size_t left;
  };
  for (const auto& c : {Case{3, 3}, Case{4, 2}, Case{kAnyChannel, 1}, Case{9, 4}}) {
    auto table = notes;
    drop_pending_notes(table, 500, c.channel);
    EXPECT_EQ(table.size(), c.left) << int(c.channel);
    EXPECT_TRUE(table.contains({0, 3, 61}));  // started after the time
  }
}

TEST(FlagFilters, KeysWithAPrefix) {
  const std::set<std::string, std::less<>> flags = {"Peripherals.sync", "peripherals", "peripherals.a",
                                                    "peripherals.b", "view.x"};
  EXPECT_THAT(keys_with_prefix(flags, "peripherals."), ElementsAre("peripherals.a", "peripherals.b"));
  EXPECT_EQ(keys_with_prefix(flags, "").size(), flags.size());
  const std::map<std::string, double, std::less<>> values = {{"midi.input.b", 1}, {"midi.input.a", 1}, {"midi", 1}};
  EXPECT_THAT(keys_with_prefix(values, "midi.input."), ElementsAre("midi.input.a", "midi.input.b"));
}

}  // namespace
}  // namespace tessaphon::engine

#include "tessaphon/engine/edit/list_pruning.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <limits>

#include "session_builder.hpp"

namespace tessaphon::engine {
namespace {

using testing::audio_clip;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

TEST(ListPruning, ClipsByIdSetsAndLists) {
  const std::vector<tssn::Clip> five = {audio_clip(1, 0, 10), audio_clip(2, 10, 10),
                                        audio_clip(3, 20, 10), audio_clip(4, 30, 10),
                                        audio_clip(5, 40, 10)};
  auto clips = five;
  EXPECT_EQ(remove_clips_in(clips, {}), 0u);
  EXPECT_EQ(clips, five);
  EXPECT_EQ(remove_clips_in(clips, {2, 4, 9}), 2u);
  EXPECT_THAT(testing::clip_ids(clips), ElementsAre(1, 3, 5));

  clips = five;
  const std::uint64_t listed[] = {5, 1};
  EXPECT_EQ(remove_clips_listed(clips, listed), 2u);
  EXPECT_THAT(testing::clip_ids(clips), ElementsAre(2, 3, 4));
  EXPECT_EQ(remove_clips_of(clips, std::vector<tssn::Clip>{audio_clip(3, 999, 1)}), 1u);
  EXPECT_THAT(testing::clip_ids(clips), ElementsAre(2, 4));
  EXPECT_EQ(keep_only_clip(clips, 4), 1u);
  EXPECT_THAT(testing::clip_ids(clips), ElementsAre(4));
}

TEST(ListPruning, MovingLeavesLockedClipsInPlace) {
  std::vector<tssn::Clip> clips = {audio_clip(1, 0, 10), audio_clip(2, 10, 10),
                                   audio_clip(3, 20, 10), audio_clip(4, 30, 10)};
  clips[1].edit_locked = true;
  clips[2].time_locked = true;
  std::vector<std::pair<tssn::Clip, std::uint64_t>> moving;
  EXPECT_EQ(take_movable_clips(clips, {1, 2, 3, 4}, std::uint64_t{77}, moving), 2u);
  EXPECT_THAT(testing::clip_ids(clips), ElementsAre(2, 3));
  ASSERT_EQ(moving.size(), 2u);
  EXPECT_EQ(moving[0].first.id, 1u);
  EXPECT_EQ(moving[1].first.id, 4u);
  EXPECT_EQ(moving[1].second, 77u);
}

TEST(ListPruning, MakingRoomTakesWholeClipsRelativeToTheRange) {
  constexpr auto kMax = std::numeric_limits<std::int64_t>::max();
  const std::vector<tssn::Clip> start = {audio_clip(1, 100, 100), audio_clip(2, 99, 50),
                                         audio_clip(3, 150, 51), audio_clip(4, 120, 10),
                                         audio_clip(5, kMax - 5, 100)};
  auto clips = start;
  clips[3].time_locked = true;
  std::vector<tssn::Clip> taken;
  EXPECT_EQ(take_clips_within(clips, 100, 200, true, taken), 1u);
  EXPECT_THAT(testing::clip_ids(taken), ElementsAre(1));
  EXPECT_EQ(taken[0].start, 0);
  EXPECT_THAT(testing::clip_ids(clips), ElementsAre(2, 3, 4, 5));

  clips = start;
  taken.clear();
  EXPECT_EQ(take_clips_within(clips, 100, 200, false, taken), 2u);
  EXPECT_THAT(testing::clip_ids(taken), ElementsAre(1, 4));
  EXPECT_EQ(taken[1].start, 20);
  // An end that would overflow counts as the largest position.
  taken.clear();
  EXPECT_EQ(take_clips_within(clips, kMax - 10, kMax, false, taken), 1u);
  EXPECT_EQ(taken[0].start, 5);
}

TEST(ListPruning, StripSilenceRanges) {
  const std::vector<tssn::Range> ranges = {{0, 100}, {200, 300}, {250, 400}};
  const std::vector<tssn::Clip> start = {audio_clip(1, 10, 50), audio_clip(2, 90, 20),
                                         audio_clip(3, 260, 100), audio_clip(4, 200, 100)};
  auto clips = start;
  EXPECT_EQ(remove_clips_within_ranges(clips, ranges, false), 3u);
  EXPECT_THAT(testing::clip_ids(clips), ElementsAre(2));
  // Sorted by end, only the first range ending at or after the clip's end is tested: clip 4
  // (200..300) meets (200, 300); clip 3 (260..360) meets only (250, 400).
  clips = start;
  EXPECT_EQ(remove_clips_within_ranges(clips, ranges, true), 3u);
  EXPECT_THAT(testing::clip_ids(clips), ElementsAre(2));
  EXPECT_EQ(remove_clips_within_ranges(clips, {}, true), 0u);
}

TEST(ListPruning, NotesLanesTracksAndLocations) {
  std::vector<midi::Note> notes(5);
  for (std::size_t i = 0; i < notes.size(); ++i) notes[i].pitch = static_cast<std::uint8_t>(60 + i);
  const std::uint64_t indices[] = {0, 2, 9};
  EXPECT_EQ(remove_notes_at(notes, indices), 2u);
  std::vector<int> pitches;
  for (const auto& n : notes) pitches.push_back(n.pitch);
  EXPECT_THAT(pitches, ElementsAre(61, 63, 64));

  std::vector<tssn::AutomationLane> lanes(4);
  lanes[0].param = {tssn::AutoParam::Kind::Plugin, 255, "trim"};
  lanes[1].param = {tssn::AutoParam::Kind::Plugin, 254, "trim"};
  lanes[2].param = {tssn::AutoParam::Kind::Plugin, 255, "gain"};
  lanes[3].param = {tssn::AutoParam::Kind::Volume, 255, "trim"};
  EXPECT_EQ(remove_trim_lanes(lanes), 1u);
  EXPECT_EQ(lanes.size(), 3u);

  std::vector<tssn::AutoParam> params = {
      {tssn::AutoParam::Kind::Volume, 0, ""},    {tssn::AutoParam::Kind::Volume, 3, ""},
      {tssn::AutoParam::Kind::SendLevel, 1, ""}, {tssn::AutoParam::Kind::SendLevel, 2, ""},
      {tssn::AutoParam::Kind::SendLevel, 2, ""}, {tssn::AutoParam::Kind::Volume, 0, ""}};
  EXPECT_EQ(remove_consecutive_repeats(params), 2u);
  EXPECT_EQ(params.size(), 4u);

  tssn::TrackList tracks = {testing::track(1), testing::track(2, {}, tssn::TrackKind::Master),
                            testing::track(3)};
  const std::uint64_t selected[] = {3};
  EXPECT_EQ(remove_unselected_tracks(tracks, selected), 1u);
  EXPECT_EQ(tracks.size(), 2u);
  EXPECT_EQ(tracks[0].kind, tssn::TrackKind::Master);

  std::vector<tssn::MemoryLocation> markers(3);
  markers[0].start = 999;
  markers[1].start = 1000;
  markers[2].start = 2000;
  EXPECT_EQ(remove_locations_in(markers, 1000, 2000), 1u);
  EXPECT_EQ(markers[1].start, 2000);
}

TEST(ListPruning, NamesAndPaths) {
  std::vector<std::string> rulers = {"Bars", "Markers", "Markers", "Bars", "Markers"};
  EXPECT_EQ(remove_consecutive_repeats(rulers), 1u);
  EXPECT_THAT(rulers, ElementsAre("Bars", "Markers", "Bars", "Markers"));
  EXPECT_EQ(remove_name(rulers, "Bars"), 2u);
  EXPECT_EQ(remove_name(rulers, "markers"), 0u);

  std::vector<tssn::OutputPath> outputs = {
      {"Out 1-2", 0, {}}, {"OUT 1-2", 0, {}}, {"Out 3-4", 2, {}}};
  EXPECT_EQ(remove_output_named(outputs, "out 1-2"), 2u);
  std::vector<std::string> io = {"Sortie É", "sortie é"};
  EXPECT_EQ(remove_io_name(io, "SORTIE É"), 1u);
  std::vector<tssn::Bus> busses = {{4, "A", {}}, {5, "B", {}}};
  EXPECT_EQ(remove_bus(busses, 5), 1u);

  std::vector<std::filesystem::path> imports = {"/media//a.wav", "/media/b.wav", "/media/a.wav/",
                                                "media/a.wav"};
  EXPECT_EQ(remove_path(imports, "/media/a.wav"), 2u);
  EXPECT_THAT(imports, ElementsAre("/media/b.wav", "media/a.wav"));

  std::vector<int> plan = {10, 11, 12, 13};
  EXPECT_EQ(remove_positions_not_in(plan, {1, 3, 7}), 2u);
  EXPECT_THAT(plan, ElementsAre(11, 13));
}

TEST(ListPruning, CopiesOfAutomationAndEnvelopes) {
  tssn::AutomationLane lane;
  lane.param = {tssn::AutoParam::Kind::Pan, 1, ""};
  lane.points = {{99, 0.1f}, {100, 0.2f}, {150, 0.3f}, {200, 0.4f}};
  std::vector<LanePoint> copied;
  copy_lane_points_in(lane, 100, 200, 90, copied);
  EXPECT_EQ(copied, (std::vector<LanePoint>{{lane.param, 10, 0.2f}, {lane.param, 60, 0.3f}}));

  const std::vector<tssn::GainPoint> envelope = {{5, 1}, {10, 2}, {15, 3}, {20, 4}, {21, 5}};
  std::vector<tssn::GainPoint> outside;
  copy_envelope_outside(envelope, 10, 20, outside);
  EXPECT_EQ(outside, (std::vector<tssn::GainPoint>{{5, 1}, {21, 5}}));
}

TEST(ListPruning, NamesMatchIgnoringAsciiCaseOnly) {
  EXPECT_TRUE(names_match_ignoring_case("Main Out", "MAIN out"));
  EXPECT_TRUE(names_match_ignoring_case("Out 1-2", "OUT 1-2"));
  EXPECT_FALSE(names_match_ignoring_case("Sortie É", "sortie é"));
  EXPECT_FALSE(names_match_ignoring_case("Out", "Out "));
}

}  // namespace
}  // namespace tessaphon::engine

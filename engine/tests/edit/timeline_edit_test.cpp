#include "tessaphon/engine/edit/timeline_edit.hpp"

#include <gtest/gtest.h>

#include "session_builder.hpp"

namespace tessaphon::engine {
namespace {

using testing::audio_clip;
using testing::midi_clip;
using testing::track;

TEST(TimelineEdit, SplitsKeepMaterialInPlaceAndNameTheRightHalf) {
  auto session = tssn::new_session();  // 48000 Hz, 120 BPM: 24000 samples per quarter note
  session.next_id = 100;
  auto midi = midi_clip(1, 0, 96000);
  for (const std::int64_t start : {0, 960, 1920, 2880}) midi.content.sequence.notes.push_back({60, 100, 64, 0, start, 480});
  midi.content.sequence.ctrls.push_back({1920, 0, {}, 5});
  midi.auto_name = 9;
  midi.fade_in.len = 100;
  midi.fade_out.len = 100;
  session.auto_names[9] = {"Bass", 7, 2, "-x", 0};
  auto locked = audio_clip(2, 0, 96000);
  locked.edit_locked = true;
  session.tracks = {track(1, {midi}), track(2, {locked})};

  EXPECT_EQ(separate_at(session, 1, 48000), 1u);  // two quarter notes in: tick 1920
  const auto& halves = session.tracks[0].playlists[0].clips;
  ASSERT_EQ(halves.size(), 2u);
  EXPECT_EQ(halves[0].length, 48000);
  EXPECT_EQ(halves[0].fade_out.len, 0);
  EXPECT_EQ(halves[0].fade_in.len, 100);
  EXPECT_EQ(halves[0].content.sequence.notes.size(), 2u);
  EXPECT_TRUE(halves[0].content.sequence.ctrls.empty());
  EXPECT_EQ(halves[1].id, 100u);
  EXPECT_EQ(halves[1].start, 48000);
  EXPECT_EQ(halves[1].fade_in.len, 0);
  EXPECT_EQ(halves[1].name, "Bass007-x");
  EXPECT_EQ(session.auto_names[9].number, 8u);
  ASSERT_EQ(halves[1].content.sequence.notes.size(), 2u);
  EXPECT_EQ(halves[1].content.sequence.notes[0].start, 0);
  EXPECT_EQ(halves[1].content.sequence.notes[1].start, 960);
  EXPECT_EQ(halves[1].content.sequence.ctrls.at(0).tick, 0);

  // A locked clip is neither split nor removed; the placed clip overlaps it.
  EXPECT_EQ(separate_at(session, 2, 48000), 0u);
  place_clip_on_track(session, 2, audio_clip(50, 1000, 2000));
  EXPECT_EQ(session.tracks[1].playlists[0].clips.size(), 2u);
  // Clips for a missing track or playlist are dropped.
  session.tracks[1].active_playlist = 5;
  place_clip_on_track(session, 2, audio_clip(51, 0, 10));
  place_clip_on_track(session, 42, audio_clip(52, 0, 10));
  EXPECT_EQ(session.tracks[1].playlists[0].clips.size(), 2u);
}

TEST(TimelineEdit, PlacementRemovesWhatItCoversAndKeepsStartOrder) {
  auto session = tssn::new_session();
  session.next_id = 100;
  session.tracks = {track(1, {audio_clip(1, 0, 100), audio_clip(2, 100, 50), audio_clip(3, 150, 100)})};
  place_clip_on_track(session, 1, audio_clip(9, 50, 150));
  const auto& clips = session.tracks[0].playlists[0].clips;
  std::vector<std::tuple<std::uint64_t, std::int64_t, std::int64_t, std::int64_t>> got;
  for (const auto& c : clips) got.emplace_back(c.id, c.start, c.length, c.content.offset);
  // Clip 1 is cut at 50 (its right half, id 100, lies inside and goes, as does clip 2); clip 3 is
  // cut at 200 and keeps its tail under id 101.
  EXPECT_EQ(got, (std::vector<std::tuple<std::uint64_t, std::int64_t, std::int64_t, std::int64_t>>{
                     {1, 0, 50, 0}, {9, 50, 150, 0}, {101, 200, 50, 50}}));
}

}  // namespace
}  // namespace tessaphon::engine

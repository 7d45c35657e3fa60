#include "tessaphon/engine/session/clip_queries.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <limits>

#include "session_builder.hpp"
#include "tessaphon/engine/edit/clip_copies.hpp"

namespace tessaphon::engine {
namespace {

using testing::audio_clip;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using testing::midi_clip;
using testing::track;

TEST(ClipQueries, TimelineIdsAndSources) {
  auto video = audio_clip(4, 0, 10, 7);
  video.content.kind = tssn::ClipContent::Kind::Video;
  tssn::TrackList tracks = {track(1, {audio_clip(1, 0, 10, 7), midi_clip(2, 10, 10)}),
                            track(2, {video, audio_clip(5, 0, 10, 8)})};
  tracks[0].playlists.push_back({"inactive", {audio_clip(3, 0, 10, 7)}});
  EXPECT_THAT(all_timeline_clip_ids(tracks), ElementsAre(1, 2, 3, 4, 5));
  EXPECT_THAT(clips_using_sources({8, 7}, tracks), ElementsAre(1, 3, 5));
  EXPECT_THAT(clips_using_sources({}, tracks), IsEmpty());
  EXPECT_THAT(audio_source_ids(tracks), ElementsAre(7, 7, 8));
}

TEST(ClipQueries, LoadedAudioHandlesDoNotKeepTheAudio) {
  auto session = tssn::new_session();
  session.source_audio[1] = std::make_shared<tssn::SourceAudio>();
  session.source_audio[3] = std::make_shared<tssn::SourceAudio>();
  const std::vector<tssn::Clip> clips = {audio_clip(10, 0, 5, 1), audio_clip(11, 5, 5, 2),
                                         midi_clip(12, 0, 5), audio_clip(13, 10, 5, 3)};
  auto handles = loaded_audio_handles(clips, session);
  ASSERT_EQ(handles.size(), 2u);
  EXPECT_EQ(handles[0].lock(), session.source_audio[1]);
  EXPECT_EQ(handles[1].lock(), session.source_audio[3]);
  session.source_audio.clear();
  EXPECT_TRUE(handles[0].expired());
}

TEST(ClipQueries, StripSilenceFilters) {
  auto muted = audio_clip(4, 150, 150);
  muted.muted = true;
  const std::vector<tssn::Clip> clips = {audio_clip(1, 100, 100), audio_clip(2, 99, 51),
                                         audio_clip(3, 150, 150), muted,
                                         audio_clip(5, 200, 100), midi_clip(6, 120, 10)};
  EXPECT_THAT(testing::clip_ids(audio_clips_within(clips, {100, 200})), ElementsAre(1));
  EXPECT_THAT(audio_spans_within(clips, {100, 200}),
              ElementsAre(std::pair<std::int64_t, std::int64_t>{100, 200},
                          std::pair<std::int64_t, std::int64_t>{100, 150},
                          std::pair<std::int64_t, std::int64_t>{150, 200}));
  EXPECT_THAT(testing::clip_ids(clips_remaining_after_strip(clips, {}, std::nullopt)),
              ElementsAre(1, 2, 3, 4, 5, 6));
  EXPECT_THAT(testing::clip_ids(clips_remaining_after_strip(clips, {3}, tssn::Range{100, 200})),
              ElementsAre(2, 4, 5, 6));
}

TEST(ClipCopies, PickedFromAPlaylist) {
  auto locked = audio_clip(3, 40, 10);
  locked.time_locked = true;
  auto gained = audio_clip(4, 60, 10);
  gained.gain_db = std::numeric_limits<float>::quiet_NaN();
  auto enveloped = audio_clip(5, 80, 10);
  enveloped.gain_env = {{0, -3.0f}};
  const std::vector<tssn::Clip> clips = {
      audio_clip(1, 0, 10), audio_clip(2, 20, 0), locked, gained, enveloped, midi_clip(6, 100, 10)};
  EXPECT_THAT(testing::clip_ids(clips_overlapping_window(clips, {5, 45})), ElementsAre(1, 3));
  EXPECT_THAT(testing::clip_ids(clips_overlapping_window(clips, {5, 5})), IsEmpty());
  EXPECT_THAT(testing::clip_ids(clips_overlapping_window(clips, {20, 21})),
              IsEmpty());  // zero length is never taken
  const std::uint64_t listed[] = {3, 1};
  EXPECT_THAT(testing::clip_ids(listed_movable_clips(clips, listed)), ElementsAre(1));
  const std::uint64_t only_locked[] = {3};
  EXPECT_THAT(testing::clip_ids(listed_movable_clips(clips, only_locked)), IsEmpty());
  EXPECT_THAT(testing::clip_ids(clips_except(clips, 3)), ElementsAre(1, 2, 4, 5, 6));
  EXPECT_THAT(testing::clip_ids(midi_clip_copies(clips)), ElementsAre(6));
  EXPECT_THAT(testing::clip_ids(audio_clips_with_gain(clips)), ElementsAre(4, 5));
}

TEST(ClipCopies, RepeatToFillCutsTheLastCopy) {
  auto long_clip = audio_clip(1, 400, 200);
  long_clip.sync_point = 150;
  long_clip.fade_out.len = 300;
  long_clip.fade_in.len = 50;
  const std::vector<tssn::Clip> lane = {long_clip, audio_clip(2, 500, 10), audio_clip(3, 0, 100)};
  const auto copies = clip_copies_for_fill(lane, 1000, 1500);
  ASSERT_EQ(copies.size(), 2u);
  EXPECT_EQ(copies[0].id, 1u);
  EXPECT_EQ(copies[0].start, 400);
  EXPECT_EQ(copies[0].length, 100);
  EXPECT_EQ(copies[0].sync_point, 0);
  EXPECT_EQ(copies[0].fade_out.len, 100);
  EXPECT_EQ(copies[0].fade_in.len, 50);
  EXPECT_EQ(copies[1], lane[2]);  // wholly before the end: unchanged

  const std::vector<tssn::Clip> short_lane = {audio_clip(1, 0, 10)};
  EXPECT_EQ(clip_copies_for_fill(short_lane, 0, 5).at(0).length, 5);
  EXPECT_THAT(clip_copies_for_fill(short_lane, 5, 5), IsEmpty());
  const std::vector<tssn::Clip> top = {audio_clip(1, std::numeric_limits<std::int64_t>::max(), 1)};
  // A clip at the very top, pasted far below zero, starts before the fill end; its end saturates
  // before the paste position is added, so it is copied whole rather than wrapping around.
  EXPECT_EQ(clip_copies_for_fill(top, std::numeric_limits<std::int64_t>::min(), 0), top);
}

TEST(ClipCopies, RangesOfPointsMarkersNotesAndLanes) {
  const std::vector<tssn::AutomationPoint> points = {{99, 1}, {100, 2}, {150, 3}, {200, 4}};
  EXPECT_EQ(points_in_range(points, {100, 200}),
            (std::vector<tssn::AutomationPoint>{{100, 2}, {150, 3}}));
  EXPECT_EQ(points_in_range_relative(points, {100, 200}),
            (std::vector<tssn::AutomationPoint>{{0, 2}, {50, 3}}));

  const auto location = [](const char* name, tssn::LocationKind kind, std::int64_t start,
                           std::int64_t end) {
    tssn::MemoryLocation m;
    m.name = name;
    m.kind = kind;
    m.start = start;
    m.end = end;
    return m;
  };
  const std::vector<tssn::MemoryLocation> locations = {
      location("Verse", tssn::LocationKind::Marker, 1500, 1500),
      location("Loop", tssn::LocationKind::Selection, 1500, 1800),
      location("End", tssn::LocationKind::Marker, 2000, 2000)};
  const auto markers = markers_in_range(locations, {1000, 2000});
  ASSERT_EQ(markers.size(), 1u);
  EXPECT_EQ(markers[0].start, 500);
  EXPECT_EQ(markers[0].end, 500);
  EXPECT_EQ(markers[0].name, "Verse");

  std::vector<midi::Note> notes(4);
  for (std::size_t i = 0; i < notes.size(); ++i) notes[i].pitch = static_cast<std::uint8_t>(60 + i);
  const std::uint64_t indices[] = {3, 1, 3, 9};
  const auto picked = notes_at_indices(notes, indices);
  ASSERT_EQ(picked.size(), 2u);
  EXPECT_EQ(picked[0].pitch, 61);
  EXPECT_EQ(picked[1].pitch, 63);

  std::vector<tssn::AutomationLane> lanes(4);
  lanes[0].param.kind = tssn::AutoParam::Kind::Volume;
  lanes[1].param.kind = tssn::AutoParam::Kind::Mute;
  lanes[2].param.kind = tssn::AutoParam::Kind::Pan;
  lanes[3].param.kind = tssn::AutoParam::Kind::SendMute;
  for (auto& lane : lanes) lane.enabled = true;
  EXPECT_EQ(lanes_to_adjust(lanes, false).size(), 2u);
  EXPECT_EQ(lanes_to_adjust(lanes, true).size(), 1u);
  lanes[2].enabled = false;
  EXPECT_THAT(lanes_to_adjust(lanes, true), IsEmpty());
}

TEST(ClipQueries, AudioClipSourcesAndTheLargestCount) {
  const tssn::TrackList tracks = {
      testing::track(1, {testing::audio_clip(1, 0, 1, 7), testing::midi_clip(2, 0, 1),
                         testing::audio_clip(3, 0, 1, 8)}),
      testing::track(2, {testing::audio_clip(4, 0, 1, 7)})};
  EXPECT_THAT(audio_clip_sources(tracks), ElementsAre(7, 8, 7));

  EXPECT_EQ(largest_count({{5, 2}, {7, 3}, {9, 3}}), (std::pair<std::uint64_t, std::size_t>{9, 3}));
  EXPECT_EQ(largest_count({}), std::nullopt);
}

}  // namespace
}  // namespace tessaphon::engine

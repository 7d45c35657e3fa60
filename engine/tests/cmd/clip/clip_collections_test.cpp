// Sorting a playlist's clips for a replacement, and the other list helpers of the clip commands.
#include "tessaphon/engine/cmd/clip/clip_collections.hpp"

#include <gtest/gtest.h>

#include <limits>

#include "cmd/clip/clip_fixture.hpp"
#include "tessaphon/engine/cmd/track/clip_replace.hpp"

namespace tessaphon::engine {
namespace {

using testing::audio_clip;
using testing::clip_ids;

TEST(ClipCollections, ReplacementSetsAsideOnlyNeighboursOnASideThatDoesNotGrow) {
  using Ids = std::vector<std::uint64_t>;
  struct Case {
    std::optional<ClipSpan> old_span;
    std::int64_t new_start, new_end;
    Ids aside, remaining;
  };
  // The replaced clip 1 spans [1000, 2000); 2 overlaps its head, 3 its tail, 4 lies inside it,
  // 5 covers it and 6 is elsewhere.
  const Case cases[] = {
      {ClipSpan{1000, 2000}, 1000, 3000, {2}, {4, 5, 6, 3}},
      {ClipSpan{1000, 2000}, 900, 2000, {3}, {2, 4, 5, 6}},
      {ClipSpan{1000, 2000}, 1000, 2000, {2, 3}, {4, 5, 6}},
      {std::nullopt, 1000, 2000, {}, {2, 4, 5, 6, 3}},
  };
  for (const auto& c : cases) {
    const std::vector<tssn::Clip> clips = {audio_clip(2, 800, 400),  audio_clip(1, 1000, 1000), audio_clip(4, 1200, 100),
                                           audio_clip(5, 500, 3000), audio_clip(6, 9000, 10),    audio_clip(3, 1900, 300)};
    auto split = split_clips_for_replace(clips, 1, c.old_span, c.new_start, c.new_end);
    EXPECT_EQ(clip_ids(split.set_aside), c.aside) << c.new_start << ".." << c.new_end;
    EXPECT_EQ(clip_ids(split.remaining), c.remaining) << c.new_start << ".." << c.new_end;
  }
  // A clip whose end would overflow ends at the largest position and still counts as overlapping.
  auto huge = audio_clip(7, 1500, std::numeric_limits<std::int64_t>::max());
  EXPECT_EQ(clip_ids(split_clips_for_replace({huge}, 1, ClipSpan{1000, 2000}, 1000, 2000).set_aside), Ids{7});
}

TEST(ClipCollections, AReplacementIsPlacedEvenWhenTheOldClipIsGone) {
  Engine engine = testing::clip_engine();
  tssn::Session& session = engine.session_mut();
  // A crossfade partner before 102 keeps its full length; 103 under the new tail is cut, its
  // surviving part taking a new id as every cut does.
  tssn::find_track(session.tracks, 1)->playlists[0].clips.mut()[0].length = 2200;
  auto longer = audio_clip(500, 2000, 3200);
  replace_clip(session, 1, 102, longer);
  EXPECT_EQ(testing::clip_layout(session), (testing::ClipLayout{{101, 0, 2200}, {500, 2000, 3200}, {1000, 5200, 300}}));
  replace_clip(session, 1, 999, audio_clip(501, 9000, 10));
  EXPECT_EQ(std::get<0>(testing::clip_layout(session).back()), 501u);
}

TEST(ClipCollections, EarliestVideoStartAndEntriesByName) {
  auto video = audio_clip(1, 700, 10);
  video.content.kind = tssn::ClipContent::Kind::Video;
  auto later = video;
  later.start = 900;
  EXPECT_EQ(earliest_video_clip_start(std::vector{audio_clip(2, 5, 1), later, video}), 700);
  EXPECT_EQ(earliest_video_clip_start(std::vector{audio_clip(2, 5, 1), testing::midi_clip(3, 0, 1)}), std::nullopt);

  std::vector<std::pair<std::string, int>> entries = {{"a", 1}, {"b", 2}, {"B", 3}, {"b", 4}};
  EXPECT_EQ(find_entry_by_name(entries, "b"), (std::pair<std::string, int>{"b", 2}));
  EXPECT_EQ(entries, (std::vector<std::pair<std::string, int>>{{"B", 3}, {"b", 4}}));
  EXPECT_EQ(find_entry_by_name(entries, "c"), std::nullopt);
  EXPECT_TRUE(entries.empty());

  auto split = split_clips_by_ids({audio_clip(1, 0, 1), audio_clip(2, 0, 1), audio_clip(3, 0, 1)}, {3, 1});
  EXPECT_EQ(clip_ids(split.listed), (std::vector<std::uint64_t>{1, 3}));
  EXPECT_EQ(clip_ids(split.others), (std::vector<std::uint64_t>{2}));
}

}  // namespace
}  // namespace tessaphon::engine

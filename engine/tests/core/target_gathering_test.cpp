#include "tessaphon/engine/core/target_gathering.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <limits>

#include <nlohmann/json.hpp>

#include "session_builder.hpp"
#include "tessaphon/engine/session/active_clips.hpp"

namespace tessaphon::engine {
namespace {

using testing::audio_clip;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using testing::track;

TEST(TargetGathering, ArgumentListsTakeTheirKindOnly) {
  const auto clips = Json::parse(R"([7, 7, "8", 9.0, -2, 11, null, [1], {"a": 1}])");
  EXPECT_THAT(json_u64_list(clips), ElementsAre(7, 7, 11));
  EXPECT_THAT(unique_json_ids(clips), ElementsAre(7, 11));
  EXPECT_THAT(json_text_list(Json::parse(R"(["a", 1, "b", "a"])")), ElementsAre("a", "b", "a"));
  EXPECT_THAT(json_u64_list(Json::parse("[18446744073709551615, 1e3]")),
              ElementsAre(18446744073709551615u));
  // Built in memory from signed integers, non-negative values still count.
  EXPECT_THAT(unique_json_ids(Json::array({3, 4, 3, -1})), ElementsAre(3, 4));
  for (const char* none : {"[]", R"(["x", -1, 0.5])", "7", "null", R"({"clips": [1]})"}) {
    EXPECT_THAT(json_u64_list(Json::parse(none)), IsEmpty()) << none;
    EXPECT_THAT(unique_json_ids(Json::parse(none)), IsEmpty()) << none;
  }
}

TEST(TargetGathering, SelectedTracksInSessionOrder) {
  const tssn::TrackList tracks = {track(10), track(20), track(30)};
  const std::uint64_t selected[] = {30, 10, 99, 10};
  EXPECT_THAT(selected_tracks_in_order(tracks, selected), ElementsAre(10, 30));
}

TEST(TargetGathering, ClipsUnderARangeOrAPoint) {
  constexpr auto kMax = std::numeric_limits<std::int64_t>::max();
  tssn::TrackList tracks = {
      track(1, {audio_clip(1, 500, 500), audio_clip(2, 1999, 10), audio_clip(3, 2000, 10),
                audio_clip(4, 1500, 0)}),
      track(2, {audio_clip(5, 1000, 1), audio_clip(6, 0, 1000), audio_clip(7, kMax - 5, 100)}),
      track(3, {audio_clip(8, 1200, 10)}),
  };
  const std::uint64_t both[] = {2, 1};
  EXPECT_THAT(clips_under_selection(tracks, both, {1000, 2000}), ElementsAre(2, 5));
  EXPECT_THAT(clips_under_selection(tracks, both, {1000, 1000}), ElementsAre(5));
  // A saturated end still overlaps a range that begins after the clip's start.
  EXPECT_THAT(clips_under_selection(tracks, both, {kMax - 1, kMax}), ElementsAre(7));
  EXPECT_EQ(clip_end(tracks[1].playlists[0].clips[2]), kMax);
  // An active playlist past the end contributes nothing; other playlists never count.
  tracks[0].active_playlist = 4;
  EXPECT_THAT(clips_under_selection(tracks, both, {1000, 2000}), ElementsAre(5));
  tracks[0].active_playlist = 0;
  tracks[0].playlists.push_back({"alt", {audio_clip(9, 1000, 10)}});
  EXPECT_THAT(clips_under_selection(tracks, both, {1000, 2000}), ElementsAre(2, 5));
  const std::uint64_t none[] = {99};
  EXPECT_THAT(clips_under_selection(tracks, none, {0, 5000}), IsEmpty());
}

}  // namespace
}  // namespace tessaphon::engine

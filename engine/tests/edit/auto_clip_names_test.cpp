#include "tessaphon/engine/edit/auto_clip_names.hpp"

#include <gtest/gtest.h>

#include "session_builder.hpp"

namespace tessaphon::engine {
namespace {

using testing::audio_clip;

TEST(AutoClipNames, NameZerosNumberSuffix) {
  struct Case {
    tssn::AutoName rule;
    std::uint64_t index;
    const char* text;
  };
  const Case cases[] = {
      {{"Take", 1, 2, ""}, 0, "Take001"},
      {{"Take", 1, 2, ""}, 1, "Take002"},
      {{"Take", 10, 2, ""}, 0, "Take0010"},
      {{"Vox", 1, 0, " dry"}, 1, "Vox2 dry"},
      {{"", 3, 1, "x"}, 0, "03x"},
      {{"N", 18446744073709551615u, 0, ""}, 7, "N18446744073709551615"},
  };
  for (const auto& c : cases) EXPECT_EQ(auto_name_text(c.rule, c.index), c.text) << c.text;
}

TEST(AutoClipNames, AutoNamesFollowTimelineOrderAndAdvanceTheRule) {
  tssn::Session session = tssn::new_session();
  auto late = audio_clip(1, 300, 10);
  auto early = audio_clip(2, 100, 10);
  auto tie = audio_clip(3, 100, 10);
  auto skipped = audio_clip(4, 0, 10);
  auto inside = audio_clip(5, 1000, 10);
  auto padded = audio_clip(6, 50, 10);
  for (auto* clip : {&late, &early, &tie, &skipped, &inside}) clip->auto_name = 9;
  padded.auto_name = 8;
  session.tracks = {testing::track(1, {late, early, tie, skipped, inside, padded})};
  session.auto_names[9] = tssn::AutoName{"Vox", 3, 0, "", 0};
  session.auto_names[8] = tssn::AutoName{"Vox", 12, 2, "_a", 0};
  auto_name_new_clips(session, 1, {4}, {1000, 2000}, true);
  const auto& clips = session.tracks[0].playlists[0].clips;
  EXPECT_EQ(clips[1].name, "Vox3");
  EXPECT_EQ(clips[2].name, "Vox4");
  EXPECT_EQ(clips[0].name, "Vox5");
  EXPECT_EQ(clips[3].name, "Clip 4");  // left out
  EXPECT_EQ(clips[4].name, "Clip 5");  // wholly inside the range
  EXPECT_EQ(clips[5].name, "Vox0012_a");
  EXPECT_EQ(session.auto_names[9].number, 6u);
}

}  // namespace
}  // namespace tessaphon::engine

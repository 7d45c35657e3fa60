#include "tessaphon/engine/edit/clip_paste.hpp"

#include <gtest/gtest.h>

#include "session_builder.hpp"

namespace tessaphon::engine {
namespace {

using testing::audio_clip;
using testing::clip_at;
using testing::clip_layout;
using testing::ClipLayout;
using testing::midi_clip;
using testing::track;

constexpr std::int64_t kBeat = 24000;  // one quarter note at 48 kHz and 120 BPM

tssn::Session paste_target(std::vector<tssn::Clip> clips) {
  auto session = tssn::new_session();
  session.next_id = 100;
  session.tracks = {track(1, std::move(clips))};
  return session;
}

TEST(PasteClips, FreshIdsOverwriteWhatLiesBelow) {
  auto session = paste_target({audio_clip(1, 9000, 5000)});
  const auto ids = paste_clips(session, 1, 10000, {audio_clip(1, 0, 500), audio_clip(2, 1000, 500)}, 0, false);
  ASSERT_TRUE(ids);
  EXPECT_EQ(*ids, (std::vector<std::uint64_t>{100, 101}));
  EXPECT_EQ(clip_layout(session),
            (ClipLayout{{1, 9000, 1000}, {100, 10000, 500}, {103, 10500, 500}, {101, 11000, 500}, {105, 11500, 2500}}));
}

TEST(PasteClips, ShuffleMakesRoomForTheMinimumLength) {
  auto session = paste_target({audio_clip(1, 0, 1000), audio_clip(2, 1000, 1000)});
  ASSERT_TRUE(paste_clips(session, 1, 1000, {audio_clip(9, 0, 1500)}, 2000, true));
  EXPECT_EQ(clip_layout(session), (ClipLayout{{1, 0, 1000}, {100, 1000, 1500}, {2, 3000, 1000}}));

  auto crossfaded = paste_target({audio_clip(1, 0, 1000), audio_clip(2, 500, 1000)});
  const auto before = crossfaded;
  const auto refused = paste_clips(crossfaded, 1, 700, {audio_clip(9, 0, 100)}, 0, true);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), "can't make room inside a crossfade");
  EXPECT_EQ(crossfaded, before);
}

TEST(DeleteClips, RippleClosesUpToLockedClips) {
  struct Case {
    const char* what;
    bool lock_b, ripple;
    ClipLayout after;
  };
  const Case cases[] = {
      {"ripple", false, true, {{1, 0, 1000}, {3, 1000, 1000}}},
      {"locked clip goes in place", true, true, {{1, 0, 1000}, {3, 2000, 1000}}},
      {"no ripple", false, false, {{1, 0, 1000}, {3, 2000, 1000}}},
  };
  for (const auto& c : cases) {
    auto b = audio_clip(2, 1000, 1000);
    b.edit_locked = c.lock_b;
    auto session = paste_target({audio_clip(1, 0, 1000), b, audio_clip(3, 2000, 1000)});
    session.tracks.push_back(track(2, {audio_clip(4, 0, 10)}));
    EXPECT_EQ(delete_clips(session, std::vector<std::uint64_t>{2, 4}, c.ripple), 2u) << c.what;
    EXPECT_EQ(clip_layout(session), c.after) << c.what;
    EXPECT_TRUE(clip_layout(session, 1).empty()) << c.what;
  }
}

TEST(ConsolidateMidi, MergesUnmutedClipsOverTheWholeRange) {
  auto session = paste_target({});
  session.tracks = {track(1, {}, tssn::TrackKind::Midi), track(2, {audio_clip(5, 0, 100)})};
  session.tracks[0].name = "Keys";
  auto first = midi_clip(1, 0, 2 * kBeat);
  first.content.sequence.notes = {{60, 100, 64, 0, 0, 480}, {62, 100, 64, 0, 960, 1920}};
  auto muted = midi_clip(2, 3 * kBeat, kBeat / 2);
  muted.muted = true;
  muted.content.sequence.notes = {{70, 100, 64, 0, 0, 100}};
  session.tracks[0].playlists[0].clips = {first, muted};
  EXPECT_TRUE(consolidate_midi(session, 1, 0, 4 * kBeat));
  ASSERT_EQ(clip_layout(session), (ClipLayout{{100, 0, 4 * kBeat}}));
  const auto& merged = clip_at(session, 0, 0);
  EXPECT_EQ(merged.name, "Keys");
  ASSERT_EQ(merged.content.sequence.notes.size(), 2u);
  EXPECT_EQ(merged.content.sequence.notes[1].length, 960);  // cut where the old clip ended

  const auto before = session;
  EXPECT_FALSE(consolidate_midi(session, 2, 0, 100));
  EXPECT_EQ(session, before);

  auto empty = paste_target({});
  empty.tracks = {track(1, {}, tssn::TrackKind::Instrument)};
  EXPECT_TRUE(consolidate_midi(empty, 1, 1000, 5000));
  EXPECT_EQ(clip_layout(empty), (ClipLayout{{100, 1000, 4000}}));
}

}  // namespace
}  // namespace tessaphon::engine

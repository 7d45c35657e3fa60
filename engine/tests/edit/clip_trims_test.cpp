#include "tessaphon/engine/edit/clip_trims.hpp"

#include <gtest/gtest.h>

#include "session_builder.hpp"
#include "tessaphon/engine/edit/track_range_copy.hpp"
#include "tessaphon/engine/session/active_clips.hpp"

namespace tessaphon::engine {
namespace {

using testing::audio_clip;
using testing::clip_at;
using testing::clip_layout;
using testing::ClipLayout;
using testing::midi_clip;
using testing::track;

constexpr std::int64_t kQuarter = 24000;  // samples per quarter note at 48 kHz and 120 BPM

tssn::Session trimming_session(std::vector<tssn::Clip> clips, std::uint64_t frames = 100000) {
  auto session = tssn::new_session();
  session.next_id = 100;
  session.sources.push_back(tssn::Source{.id = 1, .frames = frames});
  session.tracks = {track(1, std::move(clips))};
  return session;
}

TEST(CopyTrackRange, CutsCopiesToTheRangeAndClearsCutFades) {
  auto faded = audio_clip(1, 0, 3000);
  faded.fade_in.len = 500;
  faded.fade_out.len = 500;
  auto locked = audio_clip(2, 4000, 1000);
  locked.edit_locked = true;
  const auto session = trimming_session({faded, locked, audio_clip(3, 6000, 100)});
  struct Case {
    const char* what;
    std::int64_t start, end;
    ClipLayout copies;
  };
  const Case cases[] = {
      {"inside one clip", 1000, 2000, {{1, 0, 1000}}},
      {"touching edges are not copied", 3000, 4000, {}},
      {"locked clips are copied", 2500, 4500, {{1, 0, 500}, {2, 1500, 500}}},
      {"reversed", 2000, 1000, {}},
  };
  for (const auto& c : cases) {
    ClipLayout got;
    const auto copies = copy_track_range(session, 1, c.start, c.end);
    for (const auto& copy : copies) got.emplace_back(copy.id, copy.start, copy.length);
    EXPECT_EQ(got, c.copies) << c.what;
    if (c.start == 1000) {
      EXPECT_EQ(copies[0].fade_in.len, 0);
      EXPECT_EQ(copies[0].fade_out.len, 0);
      EXPECT_EQ(copies[0].content.offset, 1000);
    }
  }
}

TEST(TrimStartsAndRanges, LeaveLockedAndOutsideClipsAlone) {
  auto locked = audio_clip(3, 0, 3000);
  locked.time_locked = true;
  auto session = trimming_session({audio_clip(1, 0, 2000), audio_clip(2, 500, 2000), locked});
  EXPECT_EQ(trim_starts_to(session, 1, 1000), 2u);
  EXPECT_EQ(clip_layout(session), (ClipLayout{{1, 1000, 1000}, {2, 1000, 1500}, {3, 0, 3000}}));

  auto ranged = trimming_session({audio_clip(1, 0, 1000), audio_clip(2, 1500, 1000), audio_clip(3, 3000, 100),
                                  audio_clip(4, 1200, 100)});
  EXPECT_EQ(trim_to_range(ranged, 1, 500, 2000), 2u);
  EXPECT_EQ(clip_layout(ranged), (ClipLayout{{1, 500, 500}, {4, 1200, 100}, {2, 1500, 500}, {3, 3000, 100}}));
  EXPECT_EQ(trim_to_range(ranged, 1, 2000, 500), 0u);
}

TEST(TrimClipEdges, StopsAtNeighboursMaterialAndZero) {
  auto middle = audio_clip(2, 2000, 1000);
  middle.content.offset = 1500;
  struct Case {
    const char* what;
    std::optional<std::int64_t> start, end;
    std::int64_t want_start, want_length;
  };
  const Case cases[] = {
      {"start stops at the previous clip's end", 0, std::nullopt, 1200, 1800},
      {"start inside the room", 1500, std::nullopt, 1500, 1500},
      {"end stops at the next clip", std::nullopt, 9000, 2000, 2000},
      {"end shrinks", std::nullopt, 2500, 2000, 500},
  };
  for (const auto& c : cases) {
    auto session = trimming_session({audio_clip(1, 0, 1200), middle, audio_clip(3, 4000, 100)});
    const auto trimmed = trim_clip_edges(session, 2, c.start, c.end, false);
    ASSERT_TRUE(trimmed) << c.what;
    EXPECT_EQ(trimmed->start, c.want_start) << c.what;
    EXPECT_EQ(trimmed->length, c.want_length) << c.what;
  }
  // Alone on the track: the source's first sample, 0 and the source's end bound the edges.
  auto alone = trimming_session({middle}, 4000);
  EXPECT_EQ(trim_clip_edges(alone, 2, -5000, 99999, false)->start, 500);
  EXPECT_EQ(clip_end(clip_at(alone, 0, 0)), 4500);
  auto early = audio_clip(2, 300, 1000);
  early.content.offset = 5000;
  auto at_zero = trimming_session({early});
  EXPECT_EQ(trim_clip_edges(at_zero, 2, -5000, std::nullopt, false)->start, 0);
}

TEST(TrimClipEdges, LocksAndShuffle) {
  auto edit_locked = audio_clip(1, 0, 1000);
  edit_locked.edit_locked = true;
  auto session = trimming_session({edit_locked});
  const auto before = session;
  EXPECT_FALSE(trim_clip_edges(session, 1, 500, std::nullopt, false));
  EXPECT_EQ(session, before);
  EXPECT_FALSE(trim_clip_edges(session, 77, 500, std::nullopt, false));
  auto time_locked = audio_clip(1, 0, 1000);
  time_locked.time_locked = true;
  auto trims = trimming_session({time_locked});
  EXPECT_EQ(trim_clip_edges(trims, 1, std::nullopt, 500, false)->length, 500);

  auto locked = audio_clip(9, 4000, 100);
  locked.edit_locked = true;
  auto shuffle = trimming_session({audio_clip(1, 0, 1000), audio_clip(2, 1000, 500), audio_clip(3, 2000, 500), locked});
  shuffle.tracks[0].automation = {tssn::AutomationLane{{}, {{1500, -1.0f}, {4000, -2.0f}}, true}};
  const auto grown = trim_clip_edges(shuffle, 1, std::nullopt, 2000, true);
  ASSERT_TRUE(grown);
  // Room before the locked clip is 1500 (it starts at 4000, clip 3 ends at 2500).
  EXPECT_EQ(grown->length, 2000);
  EXPECT_EQ(clip_layout(shuffle), (ClipLayout{{1, 0, 2000}, {2, 2000, 500}, {3, 3000, 500}, {9, 4000, 100}}));
  EXPECT_EQ(shuffle.tracks[0].automation[0].points[0].at, 2500);
  EXPECT_EQ(shuffle.tracks[0].automation[0].points[1].at, 4000);
  auto capped = trimming_session({audio_clip(1, 0, 1000), audio_clip(2, 1000, 500), locked});
  EXPECT_EQ(trim_clip_edges(capped, 1, std::nullopt, 9000, true)->length, 3500);
}

TEST(TrimMidiFront, DropsTheTrimmedQuarterAndRebasesTheRest) {
  auto clip = midi_clip(1, 0, 4 * kQuarter);
  for (const std::int64_t tick : {0, 480, 960, 1920}) clip.content.sequence.notes.push_back({60, 100, 64, 0, tick, 960});
  clip.content.sequence.ctrls.push_back({240, 0, {}, 1});
  clip.content.sequence.ctrls.push_back({1000, 0, {}, 2});
  auto session = trimming_session({clip});
  EXPECT_EQ(trim_starts_to(session, 1, kQuarter), 1u);
  const auto& sequence = clip_at(session, 0, 0).content.sequence;
  ASSERT_EQ(sequence.notes.size(), 2u);
  EXPECT_EQ(sequence.notes[0].start, 0);
  EXPECT_EQ(sequence.notes[1].start, 960);
  ASSERT_EQ(sequence.ctrls.size(), 1u);
  EXPECT_EQ(sequence.ctrls[0].tick, 40);

  // Moving the start earlier keeps every event and moves it later.
  auto earlier = clip_at(session, 0, 0);
  earlier.start = 0;
  trim_midi_front(earlier, kQuarter, session.tempo, session.sample_rate);
  EXPECT_EQ(earlier.content.sequence.notes[0].start, 960);
  EXPECT_EQ(earlier.content.sequence.notes.size(), 2u);
}

}  // namespace
}  // namespace tessaphon::engine

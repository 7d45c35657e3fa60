#include "tessaphon/engine/edit/fades.hpp"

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

// Two clips butting at 10,000 with `spare` samples of source material on each side of the
// splice (the right clip's offset, and the left clip's source running on past its end).
tssn::Session spliced(std::int64_t spare) {
  auto session = tssn::new_session();
  session.sources.push_back(tssn::Source{.id = 1, .frames = static_cast<std::uint64_t>(10000 + spare)});
  session.sources.push_back(tssn::Source{.id = 2, .frames = 20000});
  auto right = audio_clip(2, 10000, 5000, 2);
  right.content.offset = spare;
  session.tracks = {track(1, {audio_clip(1, 0, 10000, 1), right})};
  return session;
}

TEST(CreateFades, CrossfadesExtendIntoSpareMaterial) {
  auto session = spliced(5000);
  EXPECT_EQ(create_fades_in_range(session, 1, 9000, 11000, tssn::FadeShape::SCurve), 1u);
  EXPECT_EQ(clip_layout(session), (ClipLayout{{1, 0, 11000}, {2, 9000, 6000}}));
  const auto& left = clip_at(session, 0, 0);
  const auto& right = clip_at(session, 0, 1);
  EXPECT_EQ(left.fade_out, (tssn::Fade{2000, tssn::FadeShape::SCurve, 0.0f}));
  EXPECT_EQ(right.fade_in, (tssn::Fade{2000, tssn::FadeShape::SCurve, 0.0f}));
  EXPECT_EQ(right.content.offset, 4000);
}

TEST(CreateFades, WithoutHandlesTheClipsStillButt) {
  auto session = spliced(0);
  EXPECT_EQ(create_fades_in_range(session, 1, 9000, 11000, tssn::FadeShape::Linear), 1u);
  EXPECT_EQ(clip_layout(session), (ClipLayout{{1, 0, 10000}, {2, 10000, 5000}}));
  EXPECT_EQ(clip_at(session, 0, 0).fade_out.len, 1000);
  EXPECT_EQ(clip_at(session, 0, 1).fade_in.len, 1000);
}

TEST(CreateFades, EdgesOfTheRange) {
  struct Case {
    const char* what;
    std::int64_t start, end;
    std::size_t made;
    std::int64_t left_out, right_in;
  };
  const Case cases[] = {
      {"splice at the range start: the right clip fades in", 10000, 11000, 1, 0, 1000},
      {"splice at the range end: the left clip fades out", 9000, 10000, 1, 1000, 0},
      {"a range inside one clip", 2000, 3000, 0, 0, 0},
      {"empty", 9000, 9000, 0, 0, 0},
      {"reversed", 11000, 9000, 0, 0, 0},
  };
  for (const auto& c : cases) {
    auto session = spliced(5000);
    EXPECT_EQ(create_fades_in_range(session, 1, c.start, c.end, tssn::FadeShape::Linear), c.made) << c.what;
    EXPECT_EQ(clip_layout(session), (ClipLayout{{1, 0, 10000}, {2, 10000, 5000}})) << c.what;
    EXPECT_EQ(clip_at(session, 0, 0).fade_out.len, c.left_out) << c.what;
    EXPECT_EQ(clip_at(session, 0, 1).fade_in.len, c.right_in) << c.what;
  }
}

TEST(CreateFades, MidiClipsAreNeverExtended) {
  auto session = tssn::new_session();
  auto right = midi_clip(2, 1000, 1000);
  session.tracks = {track(1, {midi_clip(1, 0, 1000), right}, tssn::TrackKind::Midi)};
  EXPECT_EQ(create_fades_in_range(session, 1, 500, 1500, tssn::FadeShape::Linear), 1u);
  EXPECT_EQ(clip_layout(session), (ClipLayout{{1, 0, 1000}, {2, 1000, 1000}}));
}

TEST(DeleteFades, CutsACrossfadeAtItsMiddleOnce) {
  auto session = spliced(5000);
  create_fades_in_range(session, 1, 9000, 11000, tssn::FadeShape::Linear);
  EXPECT_EQ(delete_fades_in_range(session, 1, 9500, 9500), 2u);
  EXPECT_EQ(clip_layout(session), (ClipLayout{{1, 0, 10000}, {2, 10000, 5000}}));
  EXPECT_EQ(clip_at(session, 0, 1).content.offset, 5000);
  EXPECT_EQ(clip_at(session, 0, 0).fade_out.len, 0);
  EXPECT_EQ(clip_at(session, 0, 1).fade_in.len, 0);
  const auto settled = session;
  EXPECT_EQ(delete_fades_in_range(session, 1, 9500, 9500), 0u);
  EXPECT_EQ(session, settled);
}

TEST(DeleteFades, AClipInsideAnotherIsNotCut) {
  auto session = tssn::new_session();
  auto outer = audio_clip(1, 0, 10000);
  outer.fade_out.len = 300;
  auto inner = audio_clip(2, 4000, 2000);
  inner.fade_in.len = 100;
  session.tracks = {track(1, {outer, inner})};
  EXPECT_EQ(delete_fades_in_range(session, 1, 0, 10000), 2u);
  // Both keep all their material; only the fades went.
  EXPECT_EQ(clip_layout(session), (ClipLayout{{1, 0, 10000}, {2, 4000, 2000}}));
  EXPECT_EQ(clip_at(session, 0, 0).fade_out.len, 0);
  EXPECT_EQ(clip_at(session, 0, 1).fade_in.len, 0);
}

}  // namespace
}  // namespace tessaphon::engine

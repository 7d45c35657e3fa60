#include "tessaphon/engine/demo/demo_tracks.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "tessaphon/tssn/session_edit.hpp"

namespace tessaphon::engine {
namespace {

TEST(DemoTracks, FiveTracksWithTheirClips) {
  auto session = tssn::new_session();
  DemoContext context;
  context.tempo = session.tempo;
  struct Call {
    const char* name;
    std::size_t channels;
    std::uint64_t bar;
    std::size_t colour;
  };
  const Call calls[] = {{"Kick", 1, 4, 7}, {"Snare", 1, 4, 6}, {"Hats", 2, 0, 5}, {"Bass", 1, 4, 10}, {"Pad", 2, 0, 1}};
  for (const auto& call : calls) {
    std::vector<std::vector<float>> channels(call.channels, std::vector<float>(16, 0.25f));
    const auto track = add_demo_audio_track(context, session, call.name, std::move(channels), call.bar, call.colour);
    ASSERT_TRUE(track) << track.error();
  }
  ASSERT_EQ(session.tracks.size(), 5u);
  ASSERT_EQ(session.sources.size(), 5u);
  for (std::size_t i = 0; i < 5; ++i) {
    const auto& track = session.tracks[i];
    EXPECT_EQ(track.color, tssn::kTrackPalette[calls[i].colour]) << track.name;
    ASSERT_EQ(track.playlists.at(track.active_playlist).clips.size(), 1u) << track.name;
    const auto& clip = track.playlists[track.active_playlist].clips[0];
    EXPECT_EQ(clip.id, track.id + 1);  // taken from the counter right after the track's
    EXPECT_EQ(clip.name, track.name);
    EXPECT_EQ(clip.content.source, session.sources[i].id);
    EXPECT_EQ(clip.content.offset, clip.start);
    EXPECT_EQ(clip.fade_out, (tssn::Fade{24000, tssn::FadeShape::SCurve, 0.0f}));
    EXPECT_EQ(clip.fade_in, tssn::Fade{});
  }
  EXPECT_EQ(session.tracks[2].format.variant, tssn::ChannelVariant::Stereo);
  EXPECT_EQ(session.tracks[0].format.variant, tssn::ChannelVariant::Mono);
  const auto& hats = session.tracks[2].playlists[0].clips[0];
  EXPECT_EQ(hats.start, 0);
  EXPECT_EQ(hats.start + hats.length, 2682432);  // 72000 samples before the end
  const auto& kick = session.tracks[0].playlists[0].clips[0];
  EXPECT_EQ(kick.start, 4 * 96000);  // bar 5 at 120 BPM in 4/4

  // A start less than one and a half seconds before the end leaves a clip of one sample.
  context.end = kick.start + 1000;
  ASSERT_TRUE(add_demo_audio_track(context, session, "Late", {{0.0f}}, 4, 0));
  EXPECT_EQ(session.tracks.back().playlists[0].clips[0].length, 1);
}

}  // namespace
}  // namespace tessaphon::engine

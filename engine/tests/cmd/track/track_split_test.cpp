// Splitting multichannel audio tracks into mono tracks, and the click track.
#include "tessaphon/engine/cmd/track/track_split.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "cmd/track/track_fixture.hpp"
#include "session_builder.hpp"
#include "tessaphon/tssn/source_audio.hpp"

namespace tessaphon::engine {
namespace {

using ::testing::ElementsAre;
using testing::add_test_track;
using testing::track_ok;
using testing::track_with_id;

// Source `id` named `name` with `channels` channels whose samples are the channel index.
void add_source(tssn::Session& session, std::uint64_t id, std::string name, std::size_t channels) {
  audio::DecodedAudio decoded;
  for (std::size_t c = 0; c < channels; ++c) decoded.buffer.planes.push_back(std::vector<float>(8, static_cast<float>(c)));
  decoded.buffer.sample_rate = session.sample_rate;
  tssn::insert_source_audio(session.source_audio, id, tssn::build_source_audio(std::move(decoded)));
  tssn::Source source;
  source.id = id;
  source.name = std::move(name);
  source.channels = static_cast<std::uint16_t>(channels);
  source.time_reference = 4800;
  session.sources.push_back(source);
}

TEST(TrackSplitIntoMono, EachChannelBecomesAMonoTrackWithItsOwnSource) {
  auto session = tssn::new_session();
  add_source(session, 900, "Take", 2);
  const auto gtr = add_test_track(session, tssn::TrackKind::Audio, "Gtr", {tssn::ChannelVariant::Stereo});
  auto take = testing::audio_clip(901, 0, 8, 900);
  take.name = "Take";
  auto again = testing::audio_clip(902, 10, 8, 900);
  again.name = "Again";
  session.tracks[0].playlists[0].clips = std::vector<tssn::Clip>{take, again};
  add_test_track(session, tssn::TrackKind::Midi, "Keys");
  session.next_id = 1000;
  Engine engine = engine_new(std::move(session));

  const Json answer = track_ok(engine, "track.split_into_mono", {{"tracks", {"Gtr", "Keys"}}});
  const auto ids = answer["tracks"].get<std::vector<std::uint64_t>>();
  ASSERT_EQ(ids.size(), 2u);
  const auto& s = engine.session();
  const tssn::Track& left = track_with_id(s, ids[0]);
  const tssn::Track& right = track_with_id(s, ids[1]);
  EXPECT_EQ(left.name, "Gtr.L");
  EXPECT_EQ(right.name, "Gtr.R");
  EXPECT_EQ(left.mixer.input, tssn::OutputTarget::to_hardware("In 1"));
  EXPECT_EQ(left.mixer.pan, std::vector<float>{-1.0f});
  EXPECT_EQ(right.mixer.pan, std::vector<float>{1.0f});
  ASSERT_EQ(left.playlists[0].clips.size(), 2u);
  EXPECT_EQ(left.playlists[0].clips[0].name, "Take.L");
  EXPECT_EQ(right.playlists[0].clips[1].name, "Again.R");
  // Two clips on one source share one new source per channel.
  const auto left_source = left.playlists[0].clips[0].content.source;
  EXPECT_EQ(left.playlists[0].clips[1].content.source, left_source);
  const auto right_source = right.playlists[0].clips[0].content.source;
  EXPECT_NE(left_source, right_source);
  EXPECT_EQ(s.source_audio.at(left_source)->channels, std::vector<std::vector<float>>{std::vector<float>(8, 0.0f)});
  EXPECT_EQ(s.source_audio.at(right_source)->channels, std::vector<std::vector<float>>{std::vector<float>(8, 1.0f)});
  ASSERT_EQ(s.sources.size(), 3u);
  EXPECT_EQ(s.sources[1].name, "Take.L");
  EXPECT_EQ(s.sources[1].time_reference, 4800u);
  EXPECT_EQ(track_with_id(s, gtr).playlists[0].clips.size(), 2u);  // the source track stays
}

TEST(TrackSplitIntoMono, ChannelsWrapOverNarrowerSourcesAndMonoSourcesAreShared) {
  auto session = tssn::new_session();
  add_source(session, 900, "Two", 2);
  add_source(session, 901, "One", 1);
  add_test_track(session, tssn::TrackKind::Audio, "Wide", {tssn::ChannelVariant::Surround51});
  session.tracks[0].playlists[0].clips = std::vector<tssn::Clip>{testing::audio_clip(902, 0, 8, 900), testing::audio_clip(903, 9, 8, 901)};
  session.next_id = 1000;
  Engine engine = engine_new(std::move(session));
  const auto ids = track_ok(engine, "track.split_into_mono", {{"track", "Wide"}})["tracks"].get<std::vector<std::uint64_t>>();
  ASSERT_EQ(ids.size(), 6u);
  const auto& s = engine.session();
  std::vector<float> first_samples;
  for (const auto id : ids) {
    const auto& clips = track_with_id(s, id).playlists[0].clips;
    first_samples.push_back(s.source_audio.at(clips[0].content.source)->channels[0][0]);
    EXPECT_EQ(clips[1].content.source, 901u);
  }
  EXPECT_THAT(first_samples, ElementsAre(0, 1, 0, 1, 0, 1));
  EXPECT_EQ(track_with_id(s, ids[5]).name, "Wide.6");
  EXPECT_EQ(s.sources.size(), 4u);
}

TEST(TrackCreateClick, AddsAMonoAuxCommentedClickAndSwitchesTheClickOn) {
  Engine engine = engine_new(tssn::new_session());
  const auto first = track_ok(engine, "track.create_click")["track"].get<std::uint64_t>();
  const auto second = track_ok(engine, "track.create_click")["track"].get<std::uint64_t>();
  const tssn::Track& click = track_with_id(engine.session(), first);
  EXPECT_EQ(click.kind, tssn::TrackKind::Aux);
  EXPECT_EQ(click.format, tssn::ChannelFormat{tssn::ChannelVariant::Mono});
  EXPECT_EQ(click.comments, "click");
  EXPECT_EQ(track_with_id(engine.session(), second).name, "Click 1");
  EXPECT_TRUE(engine.session().edit.click);
}

}  // namespace
}  // namespace tessaphon::engine

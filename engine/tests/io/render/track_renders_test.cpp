#include "tessaphon/engine/io/render/track_renders.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "session_builder.hpp"
#include "tessaphon/engine/core/engine.hpp"
#include "tessaphon/engine/io/audio_sources.hpp"
#include "tessaphon/tssn/session_edit.hpp"

namespace tessaphon::engine {
namespace {

using testing::audio_clip;

// A ramp, so any sample taken from the wrong place shows.
std::vector<float> render_ramp(std::size_t frames, float step) {
  std::vector<float> samples(frames);
  for (std::size_t i = 0; i < frames; ++i) samples[i] = step * static_cast<float>(i % 1000);
  return samples;
}

// A session with one track of `kind` and `format`, and one source of `channels` ramps.
tssn::Session render_session(tssn::TrackKind kind, tssn::ChannelFormat format, std::size_t frames) {
  auto session = tssn::new_session();
  const std::size_t channels = tssn::channel_count(format);
  auto audio = std::make_shared<tssn::SourceAudio>();
  for (std::size_t c = 0; c < channels; ++c) audio->channels.push_back(render_ramp(frames, 0.0005f * (c + 1)));
  audio->sample_rate = session.sample_rate;
  const auto source = add_audio_source(session, "Ramp", audio, std::nullopt, tssn::SourceFormat::Wav);
  EXPECT_TRUE(source);
  const auto track = tssn::add_track(session, kind, format, "Take");
  EXPECT_TRUE(track);
  return session;
}

tssn::Track& render_track(tssn::Session& session) { return session.tracks[0]; }

void add_clip(tssn::Session& session, tssn::Clip clip) {
  auto& track = render_track(session);
  track.playlists[track.active_playlist].clips.mut().push_back(std::move(clip));
}

const std::vector<tssn::Clip>& active_clips(const tssn::Session& session, std::size_t index = 0) {
  const auto& track = session.tracks[index];
  return track.playlists[track.active_playlist].clips;
}

const tssn::SourceAudio& source_of(const tssn::Session& session, const tssn::Clip& clip) {
  return *tssn::find_source_audio(session.source_audio, clip.content.source);
}

TEST(ConsolidateRange, MergesWhatTheTrackPlaysIntoOneClipFromZero) {
  auto session = render_session(tssn::TrackKind::Audio, {tssn::ChannelVariant::Mono, 0}, 10000);
  const std::uint64_t source = session.sources[0].id;
  auto first = audio_clip(100, 0, 2000, source);
  auto second = audio_clip(101, 5000, 1000, source);
  second.content.offset = 300;
  add_clip(session, first);
  add_clip(session, second);
  session.next_id = 200;
  auto engine = engine_new(session);
  const auto revision = engine.revision();

  // A range starting before 0 starts at 0; the gap between the clips becomes silence.
  const auto done = consolidate_range(engine, "edit.consolidate", engine.session().tracks[0].id, -500, 8000);
  ASSERT_TRUE(done) << to_text(done.error());
  EXPECT_TRUE(*done);
  EXPECT_GT(engine.revision(), revision);
  const auto& clips = active_clips(engine.session());
  ASSERT_EQ(clips.size(), 1u);
  EXPECT_EQ(clips[0].start, 0);
  EXPECT_EQ(clips[0].length, 8000);
  EXPECT_EQ(clips[0].name, "Take_consolidated");
  EXPECT_EQ(clips[0].content.offset, 0);
  EXPECT_EQ(engine.session().sources.back().name, "Take_consolidated");
  const auto& rendered = source_of(engine.session(), clips[0]);
  ASSERT_EQ(rendered.channels.size(), 1u);
  ASSERT_EQ(rendered.channels[0].size(), 8000u);
  const auto& original = session.source_audio.begin()->second->channels[0];
  for (std::size_t i : {0u, 1999u, 5000u, 5999u}) {
    const std::size_t from = i < 2000 ? i : i - 5000 + 300;
    EXPECT_FLOAT_EQ(rendered.channels[0][i], original[from]) << i;
  }
  for (std::size_t i : {2000u, 4999u, 6000u, 7999u}) EXPECT_EQ(rendered.channels[0][i], 0.0f) << i;
}

TEST(ConsolidateRange, LeavesTracksOtherThanAudioAndEmptyRangesAlone) {
  for (const auto kind : {tssn::TrackKind::Video, tssn::TrackKind::Midi, tssn::TrackKind::Aux}) {
    auto session = render_session(kind, {tssn::ChannelVariant::Stereo, 0}, 100);
    auto clip = audio_clip(50, 0, 100, session.sources[0].id);
    if (kind == tssn::TrackKind::Video) clip.content.kind = tssn::ClipContent::Kind::Video;
    add_clip(session, clip);
    auto engine = engine_new(session);
    const auto revision = engine.revision();
    const auto done = consolidate_range(engine, "edit.consolidate", engine.session().tracks[0].id, 0, 100);
    ASSERT_TRUE(done);
    EXPECT_FALSE(*done);
    EXPECT_EQ(active_clips(engine.session()), active_clips(session));
    EXPECT_EQ(engine.revision(), revision);
  }
  auto session = render_session(tssn::TrackKind::Audio, {tssn::ChannelVariant::Mono, 0}, 100);
  auto engine = engine_new(session);
  const auto id = engine.session().tracks[0].id;
  for (const auto& range : {std::pair<std::int64_t, std::int64_t>{50, 50}, {-10, 0}, {80, 20}})
    EXPECT_EQ(consolidate_range(engine, "edit.consolidate", id, range.first, range.second), false);
  EXPECT_EQ(consolidate_range(engine, "edit.consolidate", 9999, 0, 100), false);
}

TEST(TrackRenders, RefusalsOfTheRenderLimitChangeNothing) {
  auto stereo = render_session(tssn::TrackKind::Audio, {tssn::ChannelVariant::Stereo, 0}, 100);
  add_clip(stereo, audio_clip(60, 0, (std::int64_t{1} << 28) + 1, stereo.sources[0].id));
  auto engine = engine_new(stereo);
  const auto id = engine.session().tracks[0].id;
  const auto revision = engine.revision();

  const auto too_long = consolidate_range(engine, "edit.consolidate", id, 0, (std::int64_t{1} << 28) + 1);
  ASSERT_FALSE(too_long);
  EXPECT_EQ(to_text(too_long.error()),
            "bad parameters for `edit.consolidate`: selection is too long to consolidate on `Take` (at most 5592 s)");
  const auto clip = render_clip_in_place(engine, "clip.gain_render", 60);
  ASSERT_FALSE(clip);
  EXPECT_EQ(to_text(clip.error()), "bad parameters for `clip.gain_render`: `Clip 60` is too long to render (at most 5592 s)");
  // 2^28 frames plus the two-second tail is past the limit for two channels.
  const auto commit = commit_track(engine, id);
  ASSERT_FALSE(commit);
  EXPECT_EQ(to_text(commit.error()),
            "bad parameters for `track.commit`: `Take` is too long to commit within the offline render limit");
  EXPECT_EQ(engine.revision(), revision);
  EXPECT_EQ(engine.session().sources.size(), 1u);

  auto ambisonic = render_session(tssn::TrackKind::Audio, {tssn::ChannelVariant::Ambisonics, 5}, 10);
  add_clip(ambisonic, audio_clip(61, 0, 10, ambisonic.sources[0].id));
  auto fifth = engine_new(ambisonic);
  const auto refused = commit_track(fifth, fifth.session().tracks[0].id);
  ASSERT_FALSE(refused);
  EXPECT_EQ(to_text(refused.error()),
            "bad parameters for `track.commit`: track commit supports at most 16 channels; cannot render 5th Order "
            "Ambisonics");
}

TEST(CommitTrack, PrintsTheTrackWithATwoSecondTailOntoANewTrackAfterIt) {
  auto session = render_session(tssn::TrackKind::Audio, {tssn::ChannelVariant::Stereo, 0}, 48000);
  const auto second = tssn::add_track(session, tssn::TrackKind::Audio, {tssn::ChannelVariant::Mono, 0}, "Next");
  ASSERT_TRUE(second);
  add_clip(session, audio_clip(70, 9 * 48000, 48000, session.sources[0].id));  // ends at 10 s
  auto& take = render_track(session);
  take.mixer.volume_db = -7.0f;
  take.mixer.sends.resize(2);
  take.mixer.sends[1] = tssn::SendSlot{tssn::OutputTarget::to_bus(42), -3.0f};
  auto engine = engine_new(session);
  const auto committed = engine.session().tracks[0].id;

  const auto made = commit_track(engine, committed);
  ASSERT_TRUE(made) << to_text(made.error());
  ASSERT_TRUE(*made);
  const auto& tracks = engine.session().tracks;
  ASSERT_EQ(tracks.size(), 3u);
  EXPECT_EQ(tracks[0].id, committed);
  EXPECT_TRUE(tracks[0].hidden);
  EXPECT_TRUE(tracks[0].inactive);
  EXPECT_EQ(tracks[1].id, **made);
  EXPECT_EQ(tracks[1].name, "Take.cm");
  EXPECT_EQ(tracks[1].kind, tssn::TrackKind::Audio);
  EXPECT_EQ(tracks[1].format.variant, tssn::ChannelVariant::Stereo);
  EXPECT_EQ(tracks[1].mixer.volume_db, -7.0f);
  EXPECT_EQ(tracks[1].mixer.sends, tracks[0].mixer.sends);
  EXPECT_EQ(tracks[2].name, "Next");
  const auto& clips = active_clips(engine.session(), 1);
  ASSERT_EQ(clips.size(), 1u);
  EXPECT_EQ(clips[0].start, 0);
  EXPECT_EQ(clips[0].length, 12 * 48000);
  EXPECT_EQ(clips[0].name, "Take.cm");
  const auto& printed = source_of(engine.session(), clips[0]);
  ASSERT_EQ(printed.channels.size(), 2u);
  EXPECT_EQ(printed.channels[1].size(), 12u * 48000u);

  // Nothing to commit: no clips, or a kind that has no sound of its own.
  auto empty = render_session(tssn::TrackKind::Audio, {tssn::ChannelVariant::Mono, 0}, 10);
  auto idle = engine_new(empty);
  const auto nothing = commit_track(idle, idle.session().tracks[0].id);
  ASSERT_TRUE(nothing);
  EXPECT_FALSE(*nothing);
  auto midi = render_session(tssn::TrackKind::Midi, {tssn::ChannelVariant::Mono, 0}, 10);
  add_clip(midi, testing::midi_clip(80, 0, 100));
  auto notes = engine_new(midi);
  const auto silent = commit_track(notes, notes.session().tracks[0].id);
  ASSERT_TRUE(silent);
  EXPECT_FALSE(*silent);
}

TEST(RenderClipInPlace, BakesGainAndEnvelopeButKeepsTheFades) {
  auto session = render_session(tssn::TrackKind::Audio, {tssn::ChannelVariant::Mono, 0}, 4000);
  auto clip = audio_clip(90, 1000, 2000, session.sources[0].id);
  clip.content.offset = 500;
  clip.gain_db = -6.0f;
  clip.fade_in = {300, tssn::FadeShape::Linear, 0.0f};
  clip.fade_out = {400, tssn::FadeShape::SCurve, 0.0f};
  add_clip(session, clip);
  auto midi = testing::midi_clip(91, 5000, 100);
  add_clip(session, midi);
  auto engine = engine_new(session);

  const auto done = render_clip_in_place(engine, "clip.gain_render", 90);
  ASSERT_TRUE(done) << to_text(done.error());
  EXPECT_TRUE(*done);
  const auto& after = active_clips(engine.session())[0];
  EXPECT_EQ(after.id, 90u);
  EXPECT_EQ(after.name, "Clip 90");
  EXPECT_EQ(after.start, 1000);
  EXPECT_EQ(after.length, 2000);
  EXPECT_EQ(after.fade_in, clip.fade_in);
  EXPECT_EQ(after.fade_out, clip.fade_out);
  EXPECT_EQ(after.gain_db, 0.0f);
  EXPECT_EQ(after.content.offset, 0);
  EXPECT_EQ(engine.session().sources.back().name, "Clip 90_gain");
  const auto& rendered = source_of(engine.session(), after).channels[0];
  const auto& original = session.source_audio.begin()->second->channels[0];
  ASSERT_EQ(rendered.size(), 2000u);
  const float gain = std::pow(10.0f, -6.0f / 20.0f);
  // The first and last samples would be near silence if the fades had been rendered in.
  for (std::size_t i : {1u, 150u, 1000u, 1999u})
    EXPECT_NEAR(rendered[i], original[500 + i] * gain, 1e-5f) << i;

  EXPECT_EQ(render_clip_in_place(engine, "clip.gain_render", 91), false);
  EXPECT_EQ(render_clip_in_place(engine, "clip.gain_render", 12345), false);
}

TEST(DescribeConformFailure, NamesBothRatesOrFallsBack) {
  EXPECT_EQ(describe_conform_failure({ConformRefusal::Kind::RateTooLow, 300, 48000}, "fallback"),
            "its 300 Hz sample rate is too low to convert to the session's 48000 Hz (at most 128-fold)");
  EXPECT_EQ(describe_conform_failure({ConformRefusal::Kind::TooLarge, 44100, 48000}, "too big"), "too big");
}

}  // namespace
}  // namespace tessaphon::engine

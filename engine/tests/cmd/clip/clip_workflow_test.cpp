// A sample file taken from the Sampler onto the timeline and worked on with the clip commands, and
// the stretch renders behind elastic clips.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "cmd/clip/clip_fixture.hpp"
#include "scratch_folder.hpp"
#include "tessaphon/engine/cmd/clip/clip_stretch_render.hpp"
#include "tessaphon/engine/core/engine.hpp"
#include "wav_fixture.hpp"

namespace tessaphon::engine {
namespace {

using testing::add_test_track;
using testing::clip_with_id;
using testing::playlist_ids;
using testing::track_ok;

TEST(ClipWorkflow, ASamplerFileIsPlacedLoopedGainedStretchedAndRestored) {
  testing::ScratchFolder folder;
  testing::write_text(folder / "Loop.wav", testing::wav_bytes(2, 48000, 48000));
  auto session = tssn::new_session();
  const auto keys = add_test_track(session, tssn::TrackKind::Instrument, "Keys");
  const auto drums = add_test_track(session, tssn::TrackKind::Audio, "Drums", {tssn::ChannelVariant::Stereo});
  Engine engine = engine_new(std::move(session));

  const Json loaded = track_ok(engine, "mix.sampler_load", {{"track", keys}, {"path", (folder / "Loop.wav").string()}});
  const std::uint64_t sample = loaded["source"];
  const Json placed = track_ok(engine, "clip.place_source", {{"source", sample}, {"track", "Drums"}, {"at", 1000}});
  const std::uint64_t clip = placed["clip"];
  EXPECT_EQ(placed["track"], drums);
  EXPECT_EQ(clip_with_id(engine, clip).start, 1000);
  EXPECT_EQ(clip_with_id(engine, clip).length, 48000);
  EXPECT_EQ(clip_with_id(engine, clip).content.source, sample);

  EXPECT_EQ(track_ok(engine, "clip.loop", {{"clip", clip}, {"count", 3}}), (Json{{"loops", 2}}));
  const auto looped = playlist_ids(engine, drums);
  ASSERT_EQ(looped.size(), 3u);
  EXPECT_EQ(clip_with_id(engine, looped[2]).start, 97000);
  EXPECT_EQ(clip_with_id(engine, looped[2]).loop_id, clip_with_id(engine, clip).loop_id);

  EXPECT_EQ(track_ok(engine, "clip.gain", {{"clip", clip}, {"db", -6}}), (Json{{"clips", 1}}));
  EXPECT_EQ(clip_with_id(engine, clip).gain_db, -6.0f);

  track_ok(engine, "track.elastic", {{"tracks", {drums}}, {"algorithm", "polyphonic"}});
  EXPECT_EQ(track_ok(engine, "clip.elastic_properties", {{"clip", clip}, {"ratio", 1.5}}),
            (Json{{"ratio", 1.5}, {"rendered", 1}}));
  const tssn::Clip& stretched = clip_with_id(engine, clip);
  EXPECT_NE(stretched.content.source, sample);
  EXPECT_EQ(stretched.content.offset, 0);
  EXPECT_EQ(stretched.length, 72000);
  EXPECT_EQ(stretched.gain_db, -6.0f);  // everything but the audio stays
  const auto* rendered = tssn::find_source_audio(engine.session().source_audio, stretched.content.source);
  ASSERT_NE(rendered, nullptr);
  EXPECT_EQ(rendered->frames(), 72000u);
  EXPECT_EQ(engine.session().edit.values.at("elastic." + std::to_string(clip) + ".src"), static_cast<double>(sample));

  EXPECT_EQ(track_ok(engine, "clip.remove_warp", {{"clip", clip}}), (Json{{"restored", 1}}));
  const tssn::Clip& restored = clip_with_id(engine, clip);
  EXPECT_EQ(restored.content.source, sample);
  EXPECT_EQ(restored.length, 48000);
  EXPECT_EQ(restored.stretch, 1.0);
  for (const char* field : {"src", "off", "len", "ratio"})
    EXPECT_FALSE(engine.session().edit.values.contains("elastic." + std::to_string(clip) + "." + field)) << field;
}

TEST(ClipWorkflow, ElasticStretchesStartAgainFromTheFirstAudio) {
  auto scene = testing::clip_scene();
  tssn::find_track(scene.session.tracks, scene.gtr)->elastic = "rhythmic";
  auto& clip = tssn::find_track(scene.session.tracks, scene.gtr)->playlists[0].clips.mut()[2];
  clip.length = 4800;
  clip.fade_in.len = 4000;
  Engine engine = engine_new(std::move(scene.session));
  track_ok(engine, "clip.elastic_properties", {{"clip", 103}, {"ratio", 2}});
  EXPECT_EQ(clip_with_id(engine, 103).length, 9600);
  track_ok(engine, "clip.elastic_properties", {{"clip", 103}, {"ratio", 0.5}});
  EXPECT_EQ(clip_with_id(engine, 103).length, 2400);  // from the first 4800, not from 9600
  EXPECT_EQ(clip_with_id(engine, 103).fade_in.len, 2400);
  EXPECT_EQ(engine.session().edit.values.at("elastic.103.len"), 4800.0);
  EXPECT_EQ(engine.session().edit.values.at("elastic.103.ratio"), 0.5);
}

TEST(ClipWorkflow, VarispeedStoresTheHeldRatioAndRendersNothing) {
  struct Case {
    Json ratio;
    double used;
  };
  const Case cases[] = {{1.5, 1.5}, {0.01, 0.05}, {50, 20.0}, {"2", 1.0}, {nullptr, 1.0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.ratio.dump());
    auto scene = testing::clip_scene();
    tssn::find_track(scene.session.tracks, scene.gtr)->elastic = "varispeed";
    tssn::find_track(scene.session.tracks, scene.keys)->elastic = "polyphonic";
    const std::uint64_t tone = scene.tone;
    Engine engine = engine_new(std::move(scene.session));
    Json params{{"clips", {101, 301}}};
    if (!c.ratio.is_null()) params["ratio"] = c.ratio;
    EXPECT_EQ(track_ok(engine, "clip.elastic_properties", params), (Json{{"ratio", c.used}, {"rendered", 0}}));
    EXPECT_EQ(clip_with_id(engine, 101).stretch, c.used);
    EXPECT_EQ(clip_with_id(engine, 301).stretch, c.used);  // MIDI on an elastic track: varispeed too
    EXPECT_EQ(clip_with_id(engine, 101).content.source, tone);
  }
}

TEST(ClipWorkflow, WarpRemovalOfAClipNeverStretchedResetsTheFactorOnly) {
  Engine engine = testing::clip_engine();
  engine.session_mut().tracks.front().playlists[0].clips.mut()[0].stretch = 3.0;
  EXPECT_EQ(track_ok(engine, "clip.remove_warp", {{"clips", {101, 999}}}), (Json{{"restored", 0}}));
  EXPECT_EQ(clip_with_id(engine, 101).stretch, 1.0);
}

TEST(StretchRender, LimitsAreRefusedWithTheirSentences) {
  struct Case {
    std::uint32_t rate;
    std::int64_t length;
    std::int64_t target;
    std::string text;
  };
  const Case cases[] = {
      {48000, 48000, 172'800'001, "bad parameters for `x`: the target length must be between 1 sample and 3600 s"},
      {96000, 48000, 268'435'457, "bad parameters for `x`: the target length must be between 1 sample and 2796 s"},
      {48000, 48000, 0, "bad parameters for `x`: the target length must be between 1 sample and 3600 s"},
      {48000, 48000, 960'000, "bad parameters for `x`: stretch ratio 20.000 is outside 0.1..10"},
      {48000, 200'000'000, 268'435'457, "bad parameters for `x`: the target length must be between 1 sample and 3600 s"},
      {96000, 300'000'000, 268'435'456, "bad parameters for `x`: the clip is too long to stretch: one render holds at most 2796 s of 2-channel audio"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    auto scene = testing::clip_scene();
    scene.session.sample_rate = c.rate;
    tssn::Clip clip = testing::audio_clip(7, 0, c.length, scene.tone);
    auto result = render_stretched_clip(scene.session, "x", clip, c.target);
    ASSERT_FALSE(result);
    EXPECT_EQ(to_text(result.error()), c.text);
  }
}

TEST(StretchRender, MissingFramesAreSilenceAndOtherContentRendersNothing) {
  auto scene = testing::clip_scene();
  tssn::Clip clip = testing::audio_clip(7, 0, 1000, scene.tone);
  clip.name = "Late";
  clip.content.offset = 47500;  // 500 frames of tone, then past the source's end
  auto source = render_stretched_clip(scene.session, "x", clip, 2000);
  ASSERT_TRUE(source && *source);
  const auto* audio = tssn::find_source_audio(scene.session.source_audio, **source);
  ASSERT_NE(audio, nullptr);
  ASSERT_EQ(audio->channels.size(), 2u);
  ASSERT_EQ(audio->channels[0].size(), 2000u);
  float head = 0.0f, tail = 0.0f;
  for (std::size_t i = 0; i < 500; ++i) head = std::max(head, std::abs(audio->channels[0][i]));
  for (std::size_t i = 1500; i < 2000; ++i) tail = std::max(tail, std::abs(audio->channels[0][i]));
  EXPECT_GT(head, 0.3f);
  EXPECT_LT(tail, 1e-3f);  // only the overlap window's last trace of the tone
  EXPECT_EQ(scene.session.sources.back().name, "Late-TCE");

  const auto midi = render_stretched_clip(scene.session, "x", testing::midi_clip(8, 0, 100), 200);
  ASSERT_TRUE(midi);
  EXPECT_FALSE(*midi);
  tssn::Clip unloaded = testing::audio_clip(9, 0, 100, 77);
  const auto none = render_stretched_clip(scene.session, "x", unloaded, 200);
  ASSERT_TRUE(none);
  EXPECT_FALSE(*none);
}

}  // namespace
}  // namespace tessaphon::engine

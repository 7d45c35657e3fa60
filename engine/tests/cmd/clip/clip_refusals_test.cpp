// The refusals of the clip, instrument and video commands, each leaving the session, its revision
// and the undo history as they were.
#include <gtest/gtest.h>

#include <string>

#include <nlohmann/json.hpp>

#include "cmd/clip/clip_fixture.hpp"

namespace tessaphon::engine {
namespace {

struct RefusalCase {
  const char* command;
  Json params;
  std::string text;
};

// The clip scene with an instrument track "Synth" playing the subtractive synth, one "Piano"
// playing a hosted plug-in, and a Video track "Picture" without clips.
Engine clip_refusal_engine() {
  auto scene = testing::clip_scene();
  const auto synth = testing::add_test_track(scene.session, tssn::TrackKind::Instrument, "Synth");
  tssn::find_track(scene.session.tracks, synth)->instrument = tssn::Insert{.plugin = "subtractive_synth"};
  const auto piano = testing::add_test_track(scene.session, tssn::TrackKind::Instrument, "Piano");
  tssn::find_track(scene.session.tracks, piano)->instrument = tssn::Insert{.plugin = "clap:com.example.piano"};
  testing::add_test_track(scene.session, tssn::TrackKind::Video, "Picture");
  // Played at a hundredth of its speed, 104 would need far more source than a stretch may squeeze.
  auto slow_clip = testing::audio_clip(104, 8000, 100, scene.tone);
  slow_clip.stretch = 0.01;
  testing::put_clips(scene.session, scene.gtr, {slow_clip});
  tssn::find_track(scene.session.tracks, scene.gtr)->elastic = "polyphonic";
  return engine_new(std::move(scene.session));
}

TEST(ClipRefusals, EachFamilyRefusesWithItsSentenceAndChangesNothing) {
  const RefusalCase cases[] = {
      {"clip.loop", {{"clip", 101}, {"length", "nonsense"}}, ""},
      {"clip.rename", {{"clip", 101}, {"name", " \u00a0 "}}, "bad parameters for `clip.rename`: `name` required"},
      {"clip.rename", {{"clip", 101}, {"name", 5}}, "bad parameters for `clip.rename`: `name` required"},
      {"clip.group", {{"clip", 101}}, "bad parameters for `clip.group`: select two or more clips"},
      {"clip.gain", {{"clip", 101}, {"db", "-6"}}, "bad parameters for `clip.gain`: `db` or `delta_db` required"},
      {"clip.gain", {{"clip", 101}}, "bad parameters for `clip.gain`: `db` or `delta_db` required"},
      {"clip.place_source", {{"source", 3.0}}, "bad parameters for `clip.place_source`: `source` id required"},
      {"clip.place_source", {{"source", -1}}, "bad parameters for `clip.place_source`: `source` id required"},
      {"clip.place_source", {{"source", 999}}, "bad parameters for `clip.place_source`: no such audio file"},
      {"clip.place_source", {{"source", 4}, {"track", "Keys"}}, "bad parameters for `clip.place_source`: audio files go on audio tracks"},
      {"clip.identify_sync_point", {{"clip", 101}, {"at", "nonsense"}}, ""},
      {"mix.instrument", {{"track", "Synth"}, {"plugin", "subtractive_synth"}, {"volume", 1}},
       "bad parameters for `mix.instrument`: unknown field `volume`: an instrument's parameters go in `params` ({id: value}), or one at a time in mix.instrument_param"},
      {"mix.instrument", {{"track", "Synth"}}, "bad parameters for `mix.instrument`: `plugin` required"},
      {"mix.instrument", {{"track", "Synth"}, {"plugin", "Subtractive_Synth"}},
       "bad parameters for `mix.instrument`: unknown plugin `Subtractive_Synth`"},
      {"mix.instrument", {{"track", "Synth"}, {"plugin", "au:aumu"}}, "bad parameters for `mix.instrument`: unknown plugin `au:aumu`"},
      {"mix.instrument", {{"track", "Synth"}, {"plugin", "compressor"}},
       "bad parameters for `mix.instrument`: `compressor` is not an instrument"},
      {"mix.instrument", {{"track", "Gtr"}, {"plugin", "sampler"}},
       "bad parameters for `mix.instrument`: only instrument tracks have an instrument"},
      {"mix.instrument", {{"track", "Synth"}, {"plugin", "subtractive_synth"}, {"params", {1, 2}}},
       "bad parameters for `mix.instrument`: `params` must be an object"},
      {"mix.instrument", {{"track", "Synth"}, {"plugin", "subtractive_synth"}, {"params", {{"cutoff", "high"}}}},
       "bad parameters for `mix.instrument`: `cutoff` must be a number"},
      {"mix.instrument", {{"track", "Synth"}, {"plugin", "subtractive_synth"}, {"params", {{"Cutoff", 1}}}},
       "bad parameters for `mix.instrument`: `subtractive_synth` has no parameter `Cutoff`"},
      {"mix.instrument_param", {{"track", "Synth"}, {"value", 1}}, "bad parameters for `mix.instrument_param`: `param` required"},
      {"mix.instrument_param", {{"track", "Synth"}, {"param", "cutoff"}, {"value", "1"}},
       "bad parameters for `mix.instrument_param`: `value` must be a number"},
      {"mix.instrument_param", {{"track", "Gtr"}, {"param", "cutoff"}, {"value", 1}},
       "bad parameters for `mix.instrument_param`: the track has no instrument"},
      {"mix.instrument_param", {{"track", "Piano"}, {"param", "cutoff"}, {"value", 1}},
       "bad parameters for `mix.instrument_param`: `clap:com.example.piano` is not a built-in instrument"},
      {"mix.instrument_param", {{"track", "Synth"}, {"param", "nope"}, {"value", 1}},
       "bad parameters for `mix.instrument_param`: `subtractive_synth` has no parameter `nope`"},
      {"video.offset", {{"track", "Picture"}}, "bad parameters for `video.offset`: `at` required"},
      {"video.offset", {{"track", "Picture"}, {"at", 10}}, "bad parameters for `video.offset`: the Video track has no clips"},
      {"video.offset", {{"at", 10}}, "bad parameters for `video.offset`: the Video track has no clips"},
      {"video.offset", {{"track", "Gtr"}, {"at", 10}}, "bad parameters for `video.offset`: `Gtr` is not a Video track"},
  };
  // The position parser's own sentences are its business; these cases only need it to refuse.
  for (const auto& c : cases) {
    if (!c.text.empty()) continue;
    Engine engine = clip_refusal_engine();
    const tssn::Session before = engine.session();
    EXPECT_NE(testing::track_refusal(engine, c.command, c.params), "<ran>") << c.command;
    EXPECT_EQ(engine.session(), before) << c.command;
  }
  std::vector<RefusalCase> exact;
  for (const auto& c : cases) {
    if (!c.text.empty()) exact.push_back(c);
  }
  testing::expect_refusals_change_nothing(exact, clip_refusal_engine);
}

TEST(ClipRefusals, ARefusalPartWayThroughDiscardsTheEarlierClipsWork) {
  // These refuse after earlier clips were looped or rendered: the engine puts the session back
  // (the revision moves on, so that playback takes the restored session up again).
  const RefusalCase cases[] = {
      {"clip.loop", {{"clips", {201, 103}}, {"length", 600000}},
       "bad parameters for `clip.loop`: “Clip 103” would need 1199 loops to fill that; a clip loops at most 1000 times"},
      {"clip.elastic_properties", {{"clips", {103, 104}}, {"ratio", 2}},
       "bad parameters for `clip.elastic_properties`: stretch ratio 0.020 is outside 0.1..10"},
      {"clip.elastic_properties", {{"clip", 101}, {"ratio", 20}},
       "bad parameters for `clip.elastic_properties`: stretch ratio 20.000 is outside 0.1..10"},
      {"clip.loop", {{"clip", 103}, {"length", 600000}},
       "bad parameters for `clip.loop`: \u201cClip 103\u201d would need 1199 loops to fill that; a clip loops at most 1000 times"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    Engine engine = clip_refusal_engine();
    const tssn::Session before = engine.session();
    EXPECT_EQ(testing::track_refusal(engine, c.command, c.params), c.text);
    EXPECT_EQ(engine.session(), before);
    EXPECT_TRUE(engine.undo_stack.empty());
  }
}

TEST(ClipRefusals, AVideoTrackIsNeededForTheDefaultTarget) {
  const RefusalCase cases[] = {
      {"video.offset", {{"at", 10}}, "bad parameters for `video.offset`: the session has no Video track"},
  };
  testing::expect_refusals_change_nothing(cases, testing::clip_engine);
}

TEST(ClipRefusals, ChecksOfTheCatalogueComeFirst) {
  const RefusalCase cases[] = {
      {"clip.loop", Json::object(), "`clip.loop` is not available: nothing is selected"},
      {"clip.remove_sync_point", Json::object(), "`clip.remove_sync_point` is not available: no selected clip has a sync point"},
      {"clip.capture", Json::object(), "`clip.capture` is not available: make an edit selection first"},
  };
  testing::expect_refusals_change_nothing(cases, testing::clip_engine);
}

}  // namespace
}  // namespace tessaphon::engine

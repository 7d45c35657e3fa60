#include "tessaphon/engine/cmd/zodivovori/zodivovori_process.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "cmd/track/track_fixture.hpp"
#include "session_builder.hpp"
#include "tessaphon/mix/offline_mixdown.hpp"

namespace tessaphon::engine {
namespace {

// Track 1 (mono): clip 10 "Vox" over source 5 (a ramp of 1000 samples), gain -6 dB and a fade-in
// longer than any processed result could be; track 2: MIDI clip 11.
Engine zodivovori_engine(void (*change)(tssn::Session&) = nullptr) {
  auto session = tssn::new_session();
  session.sample_rate = 48000;
  auto audio = std::make_shared<tssn::SourceAudio>();
  audio->sample_rate = 48000;
  audio->channels.emplace_back(1000);
  for (std::size_t i = 0; i < 1000; ++i) audio->channels[0][i] = static_cast<float>(i) / 2000.0f;
  session.source_audio[5] = audio;
  session.sources = {testing::source_record(5, "vox.wav", "Audio Files/vox.wav")};
  auto clip = testing::audio_clip(10, 100, 1000, 5);
  clip.name = "Vox";
  clip.gain_db = -6.0f;
  clip.fade_in.len = 900;
  session.tracks = {testing::track(1, {clip}), testing::track(2, {testing::midi_clip(11, 0, 500)}, tssn::TrackKind::Midi)};
  session.tracks[0].format = {tssn::ChannelVariant::Mono};
  session.next_id = 100;
  if (change != nullptr) change(session);
  return engine_new(session);
}

const tssn::Clip& processed_clip(const Engine& engine) { return testing::clip_at(engine.session(), 0, 0); }

std::vector<float> processed_samples(const Engine& engine) {
  const auto& clip = processed_clip(engine);
  return engine.session().source_audio.at(clip.content.source)->channels.at(0);
}

TEST(ZodivOvori, AbbreviatesProcessNames) {
  EXPECT_EQ(process_abbreviation("normalize"), "norm");
  EXPECT_EQ(process_abbreviation("pitch_shift"), "pitcshif");
  EXPECT_EQ(process_abbreviation("dc_offset_removal"), "dcoffsre");
  EXPECT_EQ(process_abbreviation("signal_generator"), "signgene");
}

TEST(ZodivOvori, ReplacesTheClipWithItsProcessedAudioOnce) {
  Engine engine = zodivovori_engine();
  EXPECT_EQ(testing::track_ok(engine, "zodivovori.process", {{"process", "reverse"}, {"clips", {10, 10, 11}}}),
            (Json{{"process", "reverse"}, {"processed", 1}}));
  const auto& clip = processed_clip(engine);
  EXPECT_EQ(clip.id, 10u);
  EXPECT_EQ(clip.name, "Vox-reve");
  EXPECT_EQ(clip.gain_db, 0.0f);
  EXPECT_EQ(clip.fade_in.len, 900);
  const auto samples = processed_samples(engine);
  ASSERT_EQ(samples.size(), 1000u);
  EXPECT_FLOAT_EQ(samples.front(), 999.0f / 2000.0f);
  EXPECT_FLOAT_EQ(samples.back(), 0.0f);
  // A second process names from the first; the old source stays for undo.
  testing::track_ok(engine, "zodivovori.process", {{"process", "normalize"}, {"clips", {10}}});
  EXPECT_EQ(processed_clip(engine).name, "Vox-reve-norm");
  EXPECT_EQ(engine.session().sources.size(), 3u);
  testing::track_ok(engine, "edit.undo");
  testing::track_ok(engine, "edit.undo");
  EXPECT_EQ(processed_clip(engine).content.source, 5u);
  EXPECT_EQ(engine.session().sources.size(), 1u);
}

TEST(ZodivOvori, DuplicateKeepsClipGainAndClipEffectsActOnlyOnce) {
  Engine engine = zodivovori_engine([](tssn::Session& s) { s.edit.values["clip_fx.10.gain"] = -12.0; });
  testing::track_ok(engine, "zodivovori.process", {{"process", "duplicate"}, {"clips", {10}}});
  const auto& clip = processed_clip(engine);
  EXPECT_EQ(clip.gain_db, -6.0f);
  // The rendered audio is the source's, not the source with the clip's -12 dB effect gain.
  const auto samples = processed_samples(engine);
  EXPECT_FLOAT_EQ(samples[500], 500.0f / 2000.0f);
  EXPECT_EQ(engine.session().edit.values.at("clip_fx.10.gain"), -12.0);
}

TEST(ZodivOvori, GainSilencesOrCapsAndMidiIsSkipped) {
  Engine silent = zodivovori_engine();
  testing::track_ok(silent, "zodivovori.process", {{"process", "gain"}, {"params", {{"db", -200}}}, {"clips", {10}}});
  for (const float s : processed_samples(silent)) ASSERT_EQ(s, 0.0f);
  Engine midi = zodivovori_engine();
  const auto before = midi.session();
  EXPECT_EQ(testing::track_ok(midi, "zodivovori.process", {{"process", "invert"}, {"clips", {11}}}),
            (Json{{"process", "invert"}, {"processed", 0}}));
  EXPECT_EQ(testing::clip_layout(midi.session()), testing::clip_layout(before));
}

TEST(ZodivOvori, GeneratesClipsOnAudioTracksOverTheRange) {
  Engine engine = zodivovori_engine();
  const Json answer = testing::track_ok(
      engine, "zodivovori.process", {{"process", "signal_generator"}, {"tracks", {1, 2}}, {"start", 2000}, {"end", 50000}});
  // The new source takes id 100 from the counter, the clip the next one.
  EXPECT_EQ(answer, (Json{{"clips", {101}}, {"process", "signal_generator"}, {"processed", 1}}));
  const auto& made = testing::clip_at(engine.session(), 0, 1);
  EXPECT_EQ(made.name, "Track 1-signgene");
  EXPECT_EQ(made.start, 2000);
  EXPECT_EQ(made.length, 48000);
}

TEST(ZodivOvori, ChecksEverySizeBeforeAnyChange) {
  struct Case {
    const char* command;
    Json params;
    std::string text;
  };
  const std::string bad = "bad parameters for `zodivovori.process`: ";
  const Case cases[] = {
      {"zodivovori.process", {{"clips", {10}}}, bad + "`process` required"},
      {"zodivovori.process", {{"process", "vst3:abc"}, {"clips", {10}}},
       bad + "`vst3:abc` is a hosted plugin; ZodivOvori runs built-in plugins only (engine.plugins)"},
      {"zodivovori.process", {{"process", "Normalize"}, {"clips", {10}}}, bad + "unknown process `Normalize`"},
      {"zodivovori.process", {{"process", "normalize"}, {"clips", Json::array()}}, bad + "select audio clips first"},
      // The first clip fits; the long second one is refused before the first is processed.
      {"zodivovori.process", {{"process", "time_stretch"}, {"params", {{"ratio", 10}}}, {"clips", {10, 12}}},
       bad + "`Long` is too long to process (at most 1398 s)"},
      {"zodivovori.process", {{"process", "reverse"}, {"clips", {10, 12, 13}}}, bad + "too much audio to process in one command"},
      {"zodivovori.process", {{"process", "signal_generator"}, {"tracks", {2}}, {"start", 0}, {"end", 48000}},
       bad + "select an audio track to generate on"},
  };
  testing::expect_refusals_change_nothing(cases, [] {
    return zodivovori_engine([](tssn::Session& s) {
      auto long_clip = testing::audio_clip(12, 2000, 70'000'000, 5);
      long_clip.name = "Long";
      auto other = testing::audio_clip(13, 80'000'000, 470'000'000, 5);
      s.tracks[0].playlists[0].clips = std::vector<tssn::Clip>{s.tracks[0].playlists[0].clips[0], long_clip, other};
    });
  });
}

}  // namespace
}  // namespace tessaphon::engine

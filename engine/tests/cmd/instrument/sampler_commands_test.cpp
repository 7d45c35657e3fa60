// Loading samples into the built-in Sampler: real WAV files written, read and decoded.
#include "tessaphon/engine/cmd/instrument/sampler_commands.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "cmd/track/track_fixture.hpp"
#include "scratch_folder.hpp"
#include "tessaphon/engine/core/engine.hpp"
#include "tessaphon/tssn/document.hpp"
#include "wav_fixture.hpp"

namespace tessaphon::engine {
namespace {

using testing::add_test_track;
using testing::ScratchFolder;
using testing::wav_bytes;
using testing::write_text;

class SamplerCommands : public ::testing::Test {
 protected:
  SamplerCommands() {
    write_text(folder_ / "Kick.WAV", wav_bytes(2, 48000, 4800));
    write_text(folder_ / "snare.wav", wav_bytes(1, 24000, 100));
    auto session = tssn::new_session();
    session.sample_rate = 48000;
    keys_ = add_test_track(session, tssn::TrackKind::Instrument, "Keys");
    audio_ = add_test_track(session, tssn::TrackKind::Audio, "Vox");
    tssn::Track* keys = tssn::find_track(session.tracks, keys_);
    keys->instrument = tssn::Insert{.plugin = "subtractive_synth", .preset = "Bright"};
    engine_ = engine_new(std::move(session));
  }
  std::expected<Json, CommandError> run(std::string_view command, Json params) {
    return execute_command(engine_, command, params);
  }
  const tssn::Insert& instrument() {
    return *tssn::find_track(engine_.session().tracks, keys_)->instrument;
  }

  ScratchFolder folder_;
  Engine engine_ = engine_new(tssn::new_session());
  std::uint64_t keys_ = 0;
  std::uint64_t audio_ = 0;
};

TEST_F(SamplerCommands, LoadingReplacesAnotherInstrumentAndAReloadKeepsTheSampler) {
  const auto path = (folder_ / "Kick.WAV").string();
  auto loaded =
      run("mix.sampler_load",
          {{"track", keys_}, {"path", path}, {"params", {{"root_note", 200}, {"loop_mode", 1.6}}}});
  ASSERT_TRUE(loaded) << to_text(loaded.error());
  const tssn::Source& source = engine_.session().sources.back();
  EXPECT_EQ(*loaded, (Json{{"track", keys_},
                           {"source", source.id},
                           {"name", "Kick"},
                           {"frames", 4800},
                           {"channels", 2},
                           {"sample_rate", 48000}}));
  EXPECT_EQ(source.path, path);  // the sample keeps pointing at its file
  EXPECT_TRUE(source.unsaved);
  EXPECT_EQ(source.format, tssn::SourceFormat::Wav);
  EXPECT_EQ(instrument().plugin, "sampler");
  EXPECT_EQ(instrument().preset, "<factory default>");
  EXPECT_EQ(instrument().sample, source.id);
  EXPECT_EQ(instrument().params.at("root_note"), 127.0f);
  EXPECT_EQ(instrument().params.at("loop_mode"), 2.0f);
  EXPECT_EQ(instrument().params.at("level"), 0.0f);  // every other parameter at its default
  ASSERT_EQ(engine_.undo_stack.size(), 1u);

  engine_.session_mut()
      .tracks.find_if([&](const tssn::Track& t) { return t.id == keys_; })
      ->instrument->preset = "Mine";
  auto again = run(
      "mix.sampler_load",
      {{"track", keys_}, {"path", (folder_ / "snare.wav").string()}, {"params", {{"level", -6}}}});
  ASSERT_TRUE(again) << to_text(again.error());
  EXPECT_EQ((*again)["frames"], 200);  // 24 kHz brought to the session's 48 kHz
  EXPECT_NE((*again)["source"], (*loaded)["source"]);
  EXPECT_EQ(engine_.session().sources.size(), 2u);  // the first sample stays in the session
  EXPECT_EQ(instrument().preset, "Mine");
  EXPECT_EQ(instrument().params.at("root_note"), 127.0f);
  EXPECT_EQ(instrument().params.at("level"), -6.0f);

  EXPECT_EQ(*run("mix.sampler_clear", {{"track", keys_}}),
            (Json{{"track", keys_}, {"cleared", (*again)["source"]}}));
  EXPECT_EQ(*run("mix.sampler_clear", {{"track", keys_}}),
            (Json{{"track", keys_}, {"cleared", nullptr}}));
  EXPECT_EQ(instrument().plugin, "sampler");
}

TEST_F(SamplerCommands, RefusalsSayWhyAndChangeNothing) {
  // Two seconds at 1.5 kHz brought up 128-fold is more than ten minutes of 192 kHz stereo.
  write_text(folder_ / "long.wav", wav_bytes(2, 1500, 1'000'000));
  engine_.session_mut().sample_rate = 192000;
  const std::string kick = (folder_ / "Kick.WAV").string();
  const std::string dir = folder_.path().string();
  struct Case {
    const char* command;
    Json params;
    std::string sentence;
  };
  const Case cases[] = {
      {"mix.sampler_load",
       {{"track", keys_}},
       "bad parameters for `mix.sampler_load`: `path` required"},
      {"mix.sampler_load",
       {{"tracks", {audio_, keys_}}, {"path", kick}},
       "bad parameters for `mix.sampler_load`: only instrument tracks have a sampler"},
      {"mix.sampler_load",
       {{"track", keys_}, {"path", kick}, {"params", {{"level", "loud"}}}},
       "bad parameters for `mix.sampler_load`: `level` must be a number"},
      {"mix.sampler_load",
       {{"track", keys_}, {"path", kick}, {"params", {{"pitch", 1}}}},
       "bad parameters for `mix.sampler_load`: the sampler has no parameter `pitch`"},
      {"mix.sampler_load",
       {{"track", keys_}, {"path", kick}, {"params", {1, 2}}},
       "bad parameters for `mix.sampler_load`: `params` must be an object"},
      {"mix.sampler_load",
       {{"track", keys_}, {"path", dir}},
       dir + ": not a regular file or exceeds import byte limit"},
      {"mix.sampler_load",
       {{"track", keys_}, {"path", (folder_ / "long.wav").string()}},
       "long.wav: too long for a sample (ten minutes of 192 kHz stereo at most)"},
      {"mix.sampler_clear",
       {{"track", keys_}},
       "bad parameters for `mix.sampler_clear`: the track's instrument is not the sampler"},
      {"mix.sampler_clear",
       {{"track", audio_}},
       "bad parameters for `mix.sampler_clear`: only instrument tracks have a sampler"},
  };
  const std::string before = tssn::to_json_text(engine_.session());
  const auto revision = engine_.revision();
  for (const auto& c : cases) {
    const auto result = run(c.command, c.params);
    ASSERT_FALSE(result) << c.params;
    EXPECT_EQ(to_text(result.error()), c.sentence);
    EXPECT_EQ(tssn::to_json_text(engine_.session()), before) << c.params;
    EXPECT_EQ(engine_.revision(), revision) << c.params;
  }
}

TEST_F(SamplerCommands, AFileNameThatIsNotUtf8LoadsUnderAPlainName) {
  const auto path = folder_ / "\xff\xfe.wav";
  write_text(path, wav_bytes(1, 48000, 10));
  auto loaded = run("mix.sampler_load", {{"track", keys_}, {"path", path.string()}});
  ASSERT_TRUE(loaded) << to_text(loaded.error());
  EXPECT_EQ((*loaded)["name"], "Sample");
}

}  // namespace
}  // namespace tessaphon::engine

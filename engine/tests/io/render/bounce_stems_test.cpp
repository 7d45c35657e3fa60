#include "tessaphon/engine/io/render/bounce_commands.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <string>
#include <vector>

#include "io/render/bounce_fixture.hpp"
#include "scratch_folder.hpp"
#include "tessaphon/engine/core/engine.hpp"

namespace tessaphon::engine {
namespace {

namespace fs = std::filesystem;
using testing::add_bounce_track;
using testing::bounce_file_bytes;
using testing::bounce_sine;
using testing::ScratchFolder;

// Three tracks that sound, and four that give no stem: muted, inactive, an aux and a video track.
tssn::Session stems_session() {
  auto session = tssn::new_session();
  session.name = "Song: Final?";
  add_bounce_track(session, "Lead/Vox", {tssn::ChannelVariant::Mono, 0}, {bounce_sine(5000, 300.0, 0.3f)});
  add_bounce_track(session, "Bass", {tssn::ChannelVariant::Stereo, 0},
                   {bounce_sine(5000, 80.0, 0.2f), bounce_sine(5000, 81.0, 0.2f)});
  add_bounce_track(session, "Keys", {tssn::ChannelVariant::Stereo, 0},
                   {bounce_sine(3000, 500.0, 0.1f), bounce_sine(3000, 501.0, 0.1f)});
  const auto muted = add_bounce_track(session, "Muted", {tssn::ChannelVariant::Mono, 0}, {bounce_sine(5000, 90.0, 0.5f)});
  tssn::find_track(session.tracks, muted)->mixer.mute = true;
  const auto resting =
      add_bounce_track(session, "Resting", {tssn::ChannelVariant::Mono, 0}, {bounce_sine(5000, 90.0, 0.5f)});
  tssn::find_track(session.tracks, resting)->inactive = true;
  EXPECT_TRUE(tssn::add_track(session, tssn::TrackKind::Aux, {tssn::ChannelVariant::Stereo, 0}, "Return"));
  EXPECT_TRUE(tssn::add_track(session, tssn::TrackKind::Video, {tssn::ChannelVariant::Mono, 0}, "Picture"));
  return session;
}

TEST(BounceStems, OneFilePerSoundingTrackEqualToTheMixWithItSoloed) {
  ScratchFolder folder;
  const auto session = stems_session();
  auto engine = engine_new(session);
  const fs::path out = folder / "stems" / "deep";
  const auto result = handle_bounce_stems(engine, {{"dir", out.string()}, {"bit_depth", 16}});
  ASSERT_TRUE(result) << to_text(result.error());
  const std::vector<std::string> names = {"Song_ Final_ - Lead_Vox.wav", "Song_ Final_ - Bass.wav",
                                          "Song_ Final_ - Keys.wav"};
  ASSERT_EQ((*result)["files"].size(), names.size());
  for (std::size_t i = 0; i < names.size(); ++i) {
    EXPECT_EQ((*result)["files"][i].get<std::string>(), (out / names[i]).string());
    // The same bounce of the session with that track soloed by hand.
    auto soloed = session;
    for (auto& track : soloed.tracks) track.mixer.solo = track.name == session.tracks[i].name;
    auto alone = engine_new(soloed);
    const fs::path reference = folder / ("solo" + std::to_string(i) + ".wav");
    ASSERT_TRUE(handle_bounce_mix(alone, {{"path", reference.string()}, {"bit_depth", 16}}));
    EXPECT_EQ(bounce_file_bytes(out / names[i]), bounce_file_bytes(reference)) << names[i];
  }
  std::size_t files = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(out)) ++files;
  EXPECT_EQ(files, names.size());
  // The engine's own session keeps its solo states.
  for (const auto& track : engine.session().tracks) EXPECT_FALSE(track.mixer.solo);
}

TEST(BounceStems, StemsWhoseNamesMeetAreToldApart) {
  ScratchFolder folder;
  auto session = tssn::new_session();
  session.name = "Take";
  add_bounce_track(session, "Lead/Vox", {tssn::ChannelVariant::Mono, 0}, {bounce_sine(100, 300.0, 0.3f)});
  add_bounce_track(session, "Lead_Vox", {tssn::ChannelVariant::Mono, 0}, {bounce_sine(100, 400.0, 0.3f)});
  add_bounce_track(session, "Lead:Vox", {tssn::ChannelVariant::Mono, 0}, {bounce_sine(100, 500.0, 0.3f)});
  auto engine = engine_new(session);
  const auto result = handle_bounce_stems(engine, {{"dir", folder.path().string()}, {"format", "FLAC"}});
  ASSERT_TRUE(result) << to_text(result.error());
  const nlohmann::json expected = {(folder / "Take - Lead_Vox.flac").string(), (folder / "Take - Lead_Vox 2.flac").string(),
                                   (folder / "Take - Lead_Vox 3.flac").string()};
  EXPECT_EQ((*result)["files"], expected);
  for (const auto& file : expected) EXPECT_TRUE(fs::exists(file.get<std::string>()));
  EXPECT_NE(bounce_file_bytes(expected[0].get<std::string>()), bounce_file_bytes(expected[1].get<std::string>()));
}

TEST(BounceStems, RefusalsComeBeforeAnythingIsCreated) {
  ScratchFolder folder;
  auto engine = engine_new(stems_session());
  const std::string dir = (folder / "never").string();
  struct Case {
    nlohmann::json params;
    std::string text;
  };
  const Case cases[] = {
      {{{"folder", dir}}, "bad parameters for `file.bounce_stems`: `dir` required"},
      {{{"dir", dir}, {"format", 3}}, "bad parameters for `file.bounce_stems`: `format` must be a string"},
      {{{"dir", dir}, {"format", "mp3"}},
       "bad parameters for `file.bounce_stems`: cannot write `mp3` files (supported: wav, wave, bwf, aif, aiff, aifc, "
       "flac)"},
      {{{"dir", dir}, {"fold_down", "quad"}},
       "bad parameters for `file.bounce_stems`: unknown fold_down `quad` (use \"stereo\")"},
      {{{"dir", dir}, {"start", 0}, {"end", 48000LL * 14400 + 1}},
       "bad parameters for `file.bounce_stems`: bounces are limited to 4 hours"},
  };
  for (const auto& c : cases) {
    const auto result = handle_bounce_stems(engine, c.params);
    ASSERT_FALSE(result) << c.params.dump();
    EXPECT_EQ(to_text(result.error()), c.text);
  }
  EXPECT_FALSE(fs::exists(dir));

  // A session without stems still gets its folder.
  auto empty = engine_new(tssn::new_session());
  const auto none = handle_bounce_stems(empty, {{"dir", dir}});
  ASSERT_TRUE(none);
  EXPECT_EQ((*none)["files"], nlohmann::json::array());
  EXPECT_TRUE(fs::is_directory(dir));
}

}  // namespace
}  // namespace tessaphon::engine

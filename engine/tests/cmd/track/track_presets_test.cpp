// Track presets written to files and applied to tracks again.
#include "tessaphon/engine/cmd/track/track_presets.hpp"

#include <gtest/gtest.h>

#include <string>

#include <nlohmann/json.hpp>

#include "cmd/track/track_fixture.hpp"
#include "scratch_folder.hpp"

namespace tessaphon::engine {
namespace {

using testing::add_test_track;
using testing::read_text;
using testing::ScratchFolder;
using testing::track_ok;
using testing::track_refusal;
using testing::track_with_id;
using testing::write_text;
using Route = tssn::OutputTarget;

std::string repeated(std::string_view line, int times) {
  std::string text;
  for (int i = 0; i < times; ++i) text += line;
  return text;
}

// "Keys" (stereo instrument, saved from), "Vox" (mono audio, routed, armed, on a VCA) and "Pad"
// (stereo instrument with an instrument of its own).
Engine preset_engine() {
  auto session = tssn::new_session();
  const auto keys = add_test_track(session, tssn::TrackKind::Instrument, "Keys", {tssn::ChannelVariant::Stereo});
  const auto vox = add_test_track(session, tssn::TrackKind::Audio, "Vox");
  const auto pad = add_test_track(session, tssn::TrackKind::Instrument, "Pad", {tssn::ChannelVariant::Stereo});
  tssn::Track& k = *tssn::find_track(session.tracks, keys);
  k.color = {10, 20, 30};
  k.comments = "warm\tpad";
  k.elastic.reset();
  k.instrument = tssn::Insert{"subtractive_synth", {{"cutoff", 1200.0f}}};
  tssn::Mixer& m = k.mixer;
  m = tssn::Mixer{};
  m.volume_db = -4.5f;
  m.pan = {-0.25f, 0.5f};
  m.solo_safe = true;
  m.input = Route::none();
  m.output = Route::main();
  m.inserts.resize(tssn::kMixerSlots);
  m.inserts[0] = tssn::Insert{"eq_1band", {{"gain", -3.0f}}, true};
  m.sends.resize(tssn::kMixerSlots);
  m.sends[1] = tssn::SendSlot{Route::to_bus(7), -6.0f};
  m.sends[1]->pre_fader = true;
  m.trim_db = 1.5f;
  m.vca = 9;
  tssn::Track& v = *tssn::find_track(session.tracks, vox);
  v.mixer.input = Route::to_hardware("In 3");
  v.mixer.output = Route::to_bus(4);
  v.mixer.vca = 12;
  v.mixer.pan = {0.75f};
  v.mixer.record_arm = true;
  v.mixer.input_monitor = true;
  tssn::find_track(session.tracks, pad)->instrument = tssn::Insert{"drum_synth"};
  return engine_new(std::move(session));
}

// The file saved from "Keys", byte for byte.
std::string keys_preset_file() {
  return std::string(
             "{\n"
             "  \"color\": [\n"
             "    10,\n"
             "    20,\n"
             "    30\n"
             "  ],\n"
             "  \"comments\": \"warm\\tpad\",\n"
             "  \"elastic\": null,\n"
             "  \"format\": \"tessaphon-track-preset\",\n"
             "  \"instrument\": {\n"
             "    \"active\": true,\n"
             "    \"bypass\": false,\n"
             "    \"params\": {\n"
             "      \"cutoff\": 1200.0\n"
             "    },\n"
             "    \"plugin\": \"subtractive_synth\",\n"
             "    \"preset\": \"\",\n"
             "    \"sample\": null,\n"
             "    \"state\": null\n"
             "  },\n"
             "  \"kind\": \"instrument\",\n"
             "  \"mixer\": {\n"
             "    \"automation_mode\": \"Read\",\n"
             "    \"input\": \"None\",\n"
             "    \"inserts\": [\n"
             "      {\n"
             "        \"active\": true,\n"
             "        \"bypass\": true,\n"
             "        \"params\": {\n"
             "          \"gain\": -3.0\n"
             "        },\n"
             "        \"plugin\": \"eq_1band\",\n"
             "        \"preset\": \"\",\n"
             "        \"sample\": null,\n"
             "        \"state\": null\n"
             "      },\n") +
         repeated("      null,\n", 8) +
         "      null\n"
         "    ],\n"
         "    \"mute\": false,\n"
         "    \"output\": \"Main\",\n"
         "    \"pan\": [\n"
         "      -0.25,\n"
         "      0.5\n"
         "    ],\n"
         "    \"phase_invert\": false,\n"
         "    \"sends\": [\n"
         "      null,\n"
         "      {\n"
         "        \"follow_main_pan\": true,\n"
         "        \"level_db\": -6.0,\n"
         "        \"mute\": false,\n"
         "        \"pan\": 0.0,\n"
         "        \"pre_fader\": true,\n"
         "        \"surround\": null,\n"
         "        \"target\": {\n"
         "          \"Bus\": 7\n"
         "        }\n"
         "      },\n" +
         repeated("      null,\n", 7) +
         "      null\n"
         "    ],\n"
         "    \"solo\": false,\n"
         "    \"solo_safe\": true,\n"
         "    \"surround\": null,\n"
         "    \"trim_db\": 1.5,\n"
         "    \"vca\": 9,\n"
         "    \"volume_db\": -4.5\n"
         "  },\n"
         "  \"name\": \"Keys\",\n"
         "  \"version\": 1,\n"
         "  \"width\": \"Stereo\"\n"
         "}";
}

TEST(TrackSavePreset, WritesTheExpectedFileAndChangesNothing) {
  ScratchFolder folder;
  Engine engine = preset_engine();
  const tssn::Session before = engine.session();
  const auto revision = engine.revision();
  const std::string path = (folder / "keys.preset").string();
  EXPECT_EQ(track_ok(engine, "track.save_preset", {{"path", path}, {"track", "Keys"}}),
            Json({{"path", path}, {"track", 1}}));
  EXPECT_EQ(read_text(path), keys_preset_file());
  EXPECT_EQ(engine.session(), before);
  EXPECT_EQ(engine.revision(), revision);
  EXPECT_TRUE(engine.undo_stack.empty());
}

TEST(TrackSavePreset, ReplacesAnExistingFileOnlyWhenAskedTo) {
  ScratchFolder folder;
  Engine engine = preset_engine();
  const std::string path = (folder / "vox.preset").string();
  write_text(path, "keep me");
  EXPECT_EQ(track_refusal(engine, "track.save_preset", {{"path", path}, {"track", "Keys"}, {"replace", "yes"}}),
            "bad parameters for `track.save_preset`: " + path + " already exists: pass `replace: true` to replace it");
  EXPECT_EQ(read_text(path), "keep me");
  track_ok(engine, "track.save_preset", {{"path", path}, {"track", "Keys"}, {"replace", true}});
  EXPECT_EQ(read_text(path), keys_preset_file());
}

TEST(TrackLoadPreset, AppliesTheMixerButKeepsEachTargetsRoutingAndLiveStates) {
  ScratchFolder folder;
  Engine engine = preset_engine();
  const std::string path = (folder / "keys.preset").string();
  write_text(path, keys_preset_file());
  const tssn::Track keys = engine.session().tracks[0];
  const tssn::Track vox = engine.session().tracks[1];
  const tssn::Track pad = engine.session().tracks[2];
  EXPECT_EQ(track_ok(engine, "track.load_preset", {{"path", path}, {"tracks", {"Vox", "Pad"}}}),
            Json({{"tracks", {2, 3}}}));
  ASSERT_EQ(engine.undo_stack.size(), 1u);

  // The mono track keeps its single pan value, its routing, VCA master and live states.
  tssn::Mixer vox_mixer = keys.mixer;
  vox_mixer.pan = vox.mixer.pan;
  vox_mixer.input = vox.mixer.input;
  vox_mixer.output = vox.mixer.output;
  vox_mixer.vca = vox.mixer.vca;
  vox_mixer.record_arm = true;
  vox_mixer.input_monitor = true;
  const auto& after = engine.session();
  EXPECT_EQ(track_with_id(after, 2).mixer, vox_mixer);
  EXPECT_FALSE(track_with_id(after, 2).instrument);
  // The stereo instrument track takes the pan list and the instrument.
  tssn::Mixer pad_mixer = keys.mixer;
  pad_mixer.input = pad.mixer.input;
  pad_mixer.output = pad.mixer.output;
  pad_mixer.vca = pad.mixer.vca;
  EXPECT_EQ(track_with_id(after, 3).mixer, pad_mixer);
  EXPECT_EQ(track_with_id(after, 3).instrument, keys.instrument);
  // Name, colour and comments stay the track's own.
  EXPECT_EQ(track_with_id(after, 3).name, "Pad");
  EXPECT_EQ(track_with_id(after, 3).comments, pad.comments);
}

TEST(TrackLoadPreset, AHandWrittenPresetIsBroughtIntoRange) {
  ScratchFolder folder;
  const std::string path = (folder / "loud.preset").string();
  // Only the format and the mixer count; the version may be anything.
  const Json saved = Json::parse(keys_preset_file());
  Json mixer = saved["mixer"];
  mixer["volume_db"] = 20;
  mixer["trim_db"] = 30.5;
  mixer["pan"] = {1.5, -3};
  for (int i = 0; i < 12; ++i) mixer["inserts"][i] = Json{{"plugin", "gain" + std::to_string(i)}};
  mixer["sends"] = Json::array({saved["mixer"]["sends"][1]});
  mixer["sends"][0]["level_db"] = 40;
  write_text(path, Json{{"format", "tessaphon-track-preset"}, {"version", 2}, {"instrument", {{"plugin", 5}}},
                        {"mixer", mixer}}
                       .dump());
  Engine engine = preset_engine();
  track_ok(engine, "track.load_preset", {{"path", path}, {"track", "Pad"}});
  const tssn::Track& pad = engine.session().tracks[2];
  EXPECT_EQ(pad.mixer.volume_db, 12.0f);
  EXPECT_EQ(pad.mixer.trim_db, 24.0f);
  EXPECT_EQ(pad.mixer.pan, (std::vector<float>{1.0f, -1.0f}));
  ASSERT_EQ(pad.mixer.inserts.size(), tssn::kMixerSlots);
  EXPECT_EQ(pad.mixer.inserts[9]->plugin, "gain9");
  ASSERT_EQ(pad.mixer.sends.size(), tssn::kMixerSlots);
  EXPECT_EQ(pad.mixer.sends[0]->level_db, 12.0f);
  EXPECT_FALSE(pad.mixer.sends[1]);
  EXPECT_EQ(pad.instrument->plugin, "drum_synth");  // the malformed instrument is passed over
}

TEST(TrackPresets, RefusalsChangeNothing) {
  ScratchFolder folder;
  const std::string dir = folder.path().string();
  write_text(folder / "array.preset", "[1, 2]");
  write_text(folder / "case.preset", R"({"format": "Tessaphon-Track-Preset", "mixer": {}})");
  write_text(folder / "no_mixer.preset", R"({"format": "tessaphon-track-preset"})");
  write_text(folder / "short_mixer.preset", R"({"format": "tessaphon-track-preset", "mixer": {"pan": []}})");
  write_text(folder / "broken.preset", "{\"format\": \"tessaphon-track-preset\",\n  \"mixer\": [}");
  write_text(folder / "latin1.preset", "{\"name\": \"Caf\xE9\"}");
  write_text(folder / "taken.preset", "");
  struct Case {
    const char* command;
    Json params;
    std::string text;
  };
  const Case cases[] = {
      {"track.save_preset", {{"track", "Keys"}}, "bad parameters for `track.save_preset`: `path` required"},
      {"track.save_preset", {{"track", "Keys"}, {"path", " \t"}}, "bad parameters for `track.save_preset`: `path` required"},
      {"track.save_preset", {{"track", "Keys"}, {"path", 5}}, "bad parameters for `track.save_preset`: `path` required"},
      {"track.save_preset", {{"path", dir + "/x.preset"}}, "`track.save_preset` is not available: nothing is selected"},
      {"track.save_preset", {{"path", dir + "/x.preset"}, {"track", "Nobody"}},
       "bad parameters for `track.save_preset`: no track named `Nobody`"},
      {"track.save_preset", {{"path", dir + "/taken.preset"}, {"track", "Keys"}},
       "bad parameters for `track.save_preset`: " + dir + "/taken.preset already exists: pass `replace: true` to replace it"},
      {"track.save_preset", {{"path", dir + "/missing/x.preset"}, {"track", "Keys"}, {"replace", true}},
       dir + "/missing/x.preset: No such file or directory"},
      {"track.load_preset", {{"track", "Vox"}}, "bad parameters for `track.load_preset`: `path` required"},
      {"track.load_preset", {{"track", "Vox"}, {"path", ""}}, ": No such file or directory"},
      {"track.load_preset", {{"track", "Vox"}, {"path", dir + "/none.preset"}}, dir + "/none.preset: No such file or directory"},
      {"track.load_preset", {{"track", "Vox"}, {"path", dir}}, dir + ": not a regular file or exceeds import byte limit"},
      {"track.load_preset", {{"track", "Vox"}, {"path", dir + "/latin1.preset"}},
       dir + "/latin1.preset: invalid utf-8 sequence from index 13"},
      {"track.load_preset", {{"track", "Vox"}, {"path", dir + "/broken.preset"}},
       dir + "/broken.preset: expected value at line 2 column 13"},
      {"track.load_preset", {{"track", "Vox"}, {"path", dir + "/array.preset"}},
       dir + "/array.preset: not a Tessaphon track preset"},
      {"track.load_preset", {{"track", "Vox"}, {"path", dir + "/case.preset"}},
       dir + "/case.preset: not a Tessaphon track preset"},
      {"track.load_preset", {{"track", "Vox"}, {"path", dir + "/no_mixer.preset"}},
       dir + "/no_mixer.preset: invalid type: null, expected struct Mixer"},
      {"track.load_preset", {{"track", "Vox"}, {"path", dir + "/short_mixer.preset"}},
       dir + "/short_mixer.preset: missing field `volume_db`"},
  };
  testing::expect_refusals_change_nothing(cases, preset_engine);
}

}  // namespace
}  // namespace tessaphon::engine

// Surround pans and the main output format through the engine's command entry.
#include "tessaphon/engine/cmd/surround/surround_commands.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "cmd/track/track_fixture.hpp"

namespace tessaphon::engine {
namespace {

using testing::add_test_track;
using testing::track_ok;
using testing::track_refusal;
using testing::track_with_id;

// 1 "Mono" panned to -0.4, 2 "Wide" (stereo), 3 "Master" (stereo), 4 "VCA"; Wide has a send in
// slot A that does not follow the main pan (pan 0.5) and one in slot B that does.
Engine surround_engine() {
  auto session = tssn::new_session();
  add_test_track(session, tssn::TrackKind::Audio, "Mono");
  add_test_track(session, tssn::TrackKind::Audio, "Wide", {tssn::ChannelVariant::Stereo});
  add_test_track(session, tssn::TrackKind::Master, "Master", {tssn::ChannelVariant::Stereo});
  add_test_track(session, tssn::TrackKind::Vca, "VCA");
  session.tracks[0].mixer.pan = {-0.4f};
  tssn::SendSlot own;
  own.follow_main_pan = false;
  own.pan = 0.5f;
  session.tracks[1].mixer.sends[0] = own;
  session.tracks[1].mixer.sends[1] = tssn::SendSlot{};
  session.tracks[1].mixer.surround = tssn::SurroundPan{0.9f, 0.0f, 0.0f, 0.0f, 100.0f, -144.0f};
  for (std::size_t i = 0; i < session.tracks.size(); ++i)
    session.tracks[i].mixer.output = tssn::OutputTarget::to_hardware("Out 1-2");
  return engine_new(std::move(session));
}

TEST(SurroundPan, StartsFromTheDerivedPanAndHoldsEveryFieldInRange) {
  struct Case {
    Json params;
    const char* surround;
  };
  const Case cases[] = {
      {{{"track", 1}}, R"({"center":100.0,"divergence":0.0,"lfe_db":-144.0,"x":-0.4000000059604645,"y":1.0,"z":0.0})"},
      {{{"track", 1}, {"x", 3}, {"z", -1}, {"center", 250}, {"lfe_db", "loud"}},
       R"({"center":100.0,"divergence":0.0,"lfe_db":-144.0,"x":1.0,"y":1.0,"z":0.0})"},
      {{{"track", 2}, {"y", -0.5}}, R"({"center":100.0,"divergence":0.0,"lfe_db":-144.0,"x":0.8999999761581421,"y":-0.5,"z":0.0})"},
      {{{"track", 1}, {"clear", true}}, "null"},
      {{{"track", 1}, {"clear", 1}}, R"({"center":100.0,"divergence":0.0,"lfe_db":-144.0,"x":-0.4000000059604645,"y":1.0,"z":0.0})"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.params.dump());
    Engine engine = surround_engine();
    const Json answer = track_ok(engine, "mix.surround_pan", c.params);
    ASSERT_EQ(answer["tracks"].size(), 1u);
    EXPECT_EQ(json_text(answer["tracks"][0]["surround"]), c.surround);
  }
  // Master and VCA tracks are passed over.
  Engine engine = surround_engine();
  const Json answer = track_ok(engine, "mix.surround_pan", {{"tracks", {3, 4, 2}}, {"clear", true}});
  EXPECT_EQ(answer, Json({{"tracks", {{{"surround", nullptr}, {"track", 2}}}}}));
  EXPECT_FALSE(track_with_id(engine.session(), 2).mixer.surround.has_value());
}

TEST(SendSurroundPan, StartsFromTheSendsOwnPanWhenItDoesNotFollowTheMain) {
  Engine engine = surround_engine();
  EXPECT_EQ(json_text(track_ok(engine, "mix.send_surround_pan", {{"track", 2}, {"slot", "a"}})),
            R"({"slot":0,"surround":{"center":100.0,"divergence":0.0,"lfe_db":-144.0,"x":0.5,"y":1.0,"z":0.0},"track":2})");
  EXPECT_EQ(track_ok(engine, "mix.send_surround_pan", {{"track", 2}, {"slot", 1}})["surround"]["y"], 0.0);
  // Its own pan, once it has one, wins.
  EXPECT_EQ(track_ok(engine, "mix.send_surround_pan", {{"track", 2}, {"slot", 0}, {"z", 0.5}})["surround"]["x"], 0.5);
  EXPECT_EQ(track_ok(engine, "mix.send_surround_pan", {{"track", 2}, {"slot", 0}, {"clear", true}})["surround"], nullptr);
}

TEST(SurroundCommands, RefusalsLeaveSessionAndRevisionAlone) {
  struct Case {
    const char* command;
    Json params;
    const char* text;
  };
  const Case cases[] = {
      {"mix.send_surround_pan", {{"track", 2}, {"slot", "k"}}, "bad parameters for `mix.send_surround_pan`: `slot` must be 0..9 or a..j"},
      {"mix.send_surround_pan", {{"track", 2}, {"slot", 10}}, "bad parameters for `mix.send_surround_pan`: `slot` must be 0..9 or a..j"},
      {"mix.send_surround_pan", {{"track", 2}, {"slot", 3}}, "bad parameters for `mix.send_surround_pan`: empty send slot"},
      {"mix.surround_pan", Json::object(), "`mix.surround_pan` is not available: nothing is selected"},
      {"setup.main_format", Json::object(), "bad parameters for `setup.main_format`: `format` required"},
      {"setup.main_format", {{"format", "5.2"}}, "bad parameters for `setup.main_format`: unknown format `5.2`"},
      {"setup.main_format", {{"format", "mono"}},
       "bad parameters for `setup.main_format`: the main output must have 2 to 16 channels (`Mono` has 1)"},
      {"setup.main_format", {{"format", "4th order ambisonics"}},
       "bad parameters for `setup.main_format`: the main output must have 2 to 16 channels (`4th Order Ambisonics` has 25)"},
  };
  testing::expect_refusals_change_nothing(cases, [] { return surround_engine(); });
}

TEST(MainFormat, RenamesTheNumberedMainOutputAndReshapesMasterTracks) {
  Engine engine = surround_engine();
  EXPECT_EQ(track_ok(engine, "setup.main_format", {{"format", "5.1"}}),
            Json({{"channels", 6}, {"format", "5.1"}, {"output", "Out 1-6"}}));
  EXPECT_EQ(track_with_id(engine.session(), 1).mixer.output, tssn::OutputTarget::to_hardware("Out 1-6"));
  EXPECT_TRUE(track_with_id(engine.session(), 3).mixer.pan.empty());
  EXPECT_EQ(track_with_id(engine.session(), 3).format, (tssn::ChannelFormat{tssn::ChannelVariant::Surround51}));
  EXPECT_EQ(track_ok(engine, "setup.main_format", {{"format", "3rd order ambisonics"}}),
            Json({{"channels", 16}, {"format", "3rd Order Ambisonics"}, {"output", "Out 1-16"}}));
  EXPECT_EQ(track_ok(engine, "setup.main_format", {{"format", "stereo"}})["output"], "Out 1-2");
  EXPECT_EQ(track_with_id(engine.session(), 3).mixer.pan, (std::vector<float>{-1.0f, 1.0f}));

  auto session = surround_engine().session();
  session.outputs.front().name = "Main";
  Engine named = engine_new(std::move(session));
  EXPECT_EQ(track_ok(named, "setup.main_format", {{"format", "9.1.6"}})["output"], "Main");
  auto empty_session = surround_engine().session();
  empty_session.outputs.clear();
  Engine bare = engine_new(std::move(empty_session));
  EXPECT_EQ(track_ok(bare, "setup.main_format", {{"format", "Quad"}})["output"], "Out 1-4");
  EXPECT_EQ(bare.session().outputs.size(), 1u);
}

}  // namespace
}  // namespace tessaphon::engine

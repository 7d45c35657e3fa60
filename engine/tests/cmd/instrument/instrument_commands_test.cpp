// Choosing instruments and setting their built-in parameters.
#include "tessaphon/engine/cmd/instrument/instrument_commands.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "cmd/track/track_fixture.hpp"
#include "tessaphon/dsp/plugins/plugin_descriptor.hpp"

namespace tessaphon::engine {
namespace {

using testing::track_ok;

struct InstrumentScene {
  Engine engine = engine_new(tssn::new_session());
  std::uint64_t keys = 0;
};

InstrumentScene instrument_scene() {
  InstrumentScene scene;
  auto session = tssn::new_session();
  scene.keys = testing::add_test_track(session, tssn::TrackKind::Instrument, "Keys");
  tssn::find_track(session.tracks, scene.keys)->instrument =
      tssn::Insert{.plugin = "sampler", .params = {{"level", -6.0f}}, .state = "old", .sample = 9};
  scene.engine = engine_new(std::move(session));
  return scene;
}

const tssn::Insert& instrument_of(const InstrumentScene& scene) {
  return *tssn::find_track(scene.engine.session().tracks, scene.keys)->instrument;
}

TEST(InstrumentCommands, ANewInstrumentStartsAtItsDefaultsWithTheGivenValuesClamped) {
  auto scene = instrument_scene();
  EXPECT_EQ(track_ok(scene.engine, "mix.instrument",
                     {{"track", "Keys"}, {"plugin", "subtractive_synth"}, {"params", {{"cutoff", 99999}}}}),
            (Json{{"plugin", "subtractive_synth"}, {"track", scene.keys}}));
  const tssn::Insert& insert = instrument_of(scene);
  const auto* synth = dsp::builtin_descriptor("subtractive_synth");
  ASSERT_NE(synth, nullptr);
  EXPECT_EQ(insert.params.size(), synth->params.size());
  for (const auto& param : synth->params) {
    const float expected = param.id == "cutoff" ? param.max : param.default_value;
    EXPECT_EQ(insert.params.at(std::string(param.id)), expected) << param.id;
  }
  EXPECT_EQ(insert.preset, "<factory default>");
  EXPECT_FALSE(insert.state);
  EXPECT_FALSE(insert.sample);
  EXPECT_FALSE(insert.bypass);
  EXPECT_EQ(scene.engine.undo_stack.size(), 1u);
}

TEST(InstrumentCommands, ParametersAreClampedAndSteppedOnesRounded) {
  const auto* synth = dsp::builtin_descriptor("subtractive_synth");
  ASSERT_NE(synth, nullptr);
  const dsp::ParamInfo* stepped = nullptr;
  const dsp::ParamInfo* smooth = nullptr;
  for (const auto& param : synth->params) {
    if (dsp::is_discrete(param.unit) && param.max >= 3.0f && !stepped) stepped = &param;
    if (!dsp::is_discrete(param.unit) && !smooth) smooth = &param;
  }
  ASSERT_TRUE(stepped && smooth);
  auto scene = instrument_scene();
  track_ok(scene.engine, "mix.instrument", {{"track", scene.keys}, {"plugin", "subtractive_synth"}});
  const std::string id(stepped->id);
  EXPECT_EQ(track_ok(scene.engine, "mix.instrument_param", {{"track", scene.keys}, {"param", id}, {"value", 1.5}}),
            (Json{{"param", id}, {"track", scene.keys}, {"value", 2.0}}));
  EXPECT_EQ(track_ok(scene.engine, "mix.instrument_param", {{"track", scene.keys}, {"param", std::string(smooth->id)}, {"value", 1e30}})["value"],
            smooth->max);
  EXPECT_EQ(instrument_of(scene).params.at(std::string(smooth->id)), smooth->max);
}

}  // namespace
}  // namespace tessaphon::engine

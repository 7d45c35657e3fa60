#include "tessaphon/engine/inspect/mixer_json.hpp"

#include <gtest/gtest.h>

#include <limits>

#include <nlohmann/json.hpp>

#include "tessaphon/engine/inspect/record_json.hpp"

namespace tessaphon::engine {
namespace {

TEST(MixerJson, DefaultsOfAbsentKeys) {
  const auto pan = surround_pan_from_json(Json::object());
  ASSERT_TRUE(pan);
  EXPECT_EQ(*pan, tssn::SurroundPan{});
  const auto send = send_slot_from_json(
      Json::parse(R"({"target": "Main", "level_db": -3, "pan": 0, "mute": false, "pre_fader": true})"));
  ASSERT_TRUE(send) << send.error();
  EXPECT_TRUE(send->follow_main_pan);
  const auto insert = insert_from_json(Json::parse(R"({"plugin": "eq"})"));
  ASSERT_TRUE(insert);
  EXPECT_TRUE(insert->active);
  EXPECT_EQ(route_from_json(Json::parse(R"({"Bus": 7})")), tssn::OutputTarget::to_bus(7));
}

TEST(MixerJson, RoundTripDropsLiveStatesAndRefusesNull) {
  tssn::Mixer mixer = tssn::new_mixer({tssn::ChannelVariant::Stereo, 0});
  tssn::clamp_mixer(mixer, {tssn::ChannelVariant::Stereo, 0});
  mixer.inserts[3] = tssn::Insert{};
  mixer.inserts[3]->plugin = "comp";
  mixer.record_arm = true;
  mixer.input_monitor = true;
  const auto back = mixer_from_json(to_json_value(mixer));
  ASSERT_TRUE(back) << back.error();
  EXPECT_FALSE(back->record_arm);
  EXPECT_FALSE(back->input_monitor);
  EXPECT_EQ(back->inserts, mixer.inserts);

  mixer.volume_db = std::numeric_limits<float>::quiet_NaN();
  const Json written = to_json_value(mixer);
  EXPECT_TRUE(written["volume_db"].is_null());
  EXPECT_FALSE(mixer_from_json(written));
}

TEST(MixerJson, RouteRefusals) {
  for (const char* text : {R"("Bus")", R"({"Bus": -1})", R"("Nowhere")", R"(3)"}) {
    EXPECT_FALSE(route_from_json(Json::parse(text))) << text;
  }
  const auto unknown = route_from_json(Json::parse(R"("Nowhere")"));
  EXPECT_NE(unknown.error().find("unknown variant `Nowhere`"), std::string::npos) << unknown.error();
}

TEST(MixerJson, FiniteParameterMaps) {
  const auto narrowed =
      finite_param_map({{"gain", 1e300}, {"mix", std::nullopt}, {"freq", 440.0}, {"max", 3.4028234663852886e38}});
  EXPECT_EQ(narrowed, (std::map<std::string, float>{{"freq", 440.0f}, {"max", 3.4028234663852886e38f}}));
}

}  // namespace
}  // namespace tessaphon::engine

#include "state_records.hpp"

#include <gtest/gtest.h>

#include <limits>

#include <nlohmann/json.hpp>

namespace {

using namespace tessaphon;
using nlohmann::json;

constexpr float kInf = std::numeric_limits<float>::infinity();

TEST(StateRecords, HealthIsWrittenInKeyOrderWithNonFiniteLoadAsNull) {
  EXPECT_EQ(app::health_json({1, 2, 3, 1.25}).dump(),
            R"({"callbacks":1,"late_callbacks":3,"worst_load":1.25,"xruns":2})");
  EXPECT_TRUE(app::health_json({0, 0, 0, std::numeric_limits<double>::quiet_NaN()})["worst_load"]
                  .is_null());
}

TEST(StateRecords, AudioConfigMembersAreNullWhenUnset) {
  EXPECT_EQ(app::audio_config_json({}).dump(),
            R"({"buffer_size":null,"input":null,"output":null,"sample_rate":null,"system":null})");
  playback::AudioConfig config{"ALSA", "hw:1", std::nullopt, 44100, 512};
  EXPECT_EQ(app::audio_config_json(config).dump(),
            R"({"buffer_size":512,"input":null,"output":"hw:1","sample_rate":44100,"system":"ALSA"})");
}

TEST(StateRecords, HostsListTheirDevicesWithUnknownBufferRangesAsNull) {
  const app::AudioHostRecord host{
      "ALSA", true, {{"out", true, 2, {}, std::nullopt, std::nullopt}},
      {{"in", false, 1, {44100, 48000}, 64, 4096}}};
  EXPECT_EQ(app::audio_hosts_json({host}).dump(),
            R"([{"inputs":[{"buffer_max":4096,"buffer_min":64,"is_default":false,)"
            R"("max_channels":1,"name":"in","sample_rates":[44100,48000]}],"is_default":true,)"
            R"("name":"ALSA","outputs":[{"buffer_max":null,"buffer_min":null,"is_default":true,)"
            R"("max_channels":2,"name":"out","sample_rates":[]}]}])");
}

TEST(StateRecords, PlacementWithAbsentPartsAndNonFiniteSizes) {
  EXPECT_TRUE(app::placement_json(std::nullopt).is_null());
  app::Placement bare;
  bare.normal = {{10.0f, 20.0f}, {kInf, 300.0f}};
  EXPECT_EQ(app::placement_json(bare).dump(),
            R"({"fullscreen":false,"maximized":false,"monitor":null,)"
            R"("normal":{"pos":[10.0,20.0],"size":[null,300.0]},"position_px":null,)"
            R"("scale":null,"zoom":null})");
  app::Placement full = bare;
  full.position_px = {{-5, 7}};
  full.scale = 2.0f;
  full.maximized = true;
  full.monitor = app::MonitorKey{"DP-1", {2560, 1440}};
  const json out = app::placement_json(full);
  EXPECT_EQ(out["position_px"], json::array({-5, 7}));
  EXPECT_EQ(out["scale"], 2.0);
  EXPECT_EQ(out["monitor"].dump(), R"({"name":"DP-1","size_px":[2560,1440]})");
}

TEST(StateRecords, NamesAndSmallForms) {
  EXPECT_EQ(app::sample_format_name(tssn::BitDepth::Int16), "Int16");
  EXPECT_EQ(app::sample_format_name(tssn::BitDepth::Int24), "Int24");
  EXPECT_EQ(app::sample_format_name(tssn::BitDepth::Float32), "Float32");
  EXPECT_EQ(app::sample_format_name(tssn::Session{}.bit_depth), "Int24");
  EXPECT_EQ(app::window_name(app::WindowKind::Edit), "Edit");
  EXPECT_EQ(app::window_name(app::WindowKind::Mix), "Mix");
  EXPECT_TRUE(app::optional_text_json(std::nullopt).is_null());
  EXPECT_EQ(app::flag_pair_json(std::pair{true, std::optional<float>(0.5f)}).dump(), "[true,0.5]");
  EXPECT_EQ(app::flag_pair_json(std::pair{false, std::optional<float>()}).dump(), "[false,null]");
  EXPECT_EQ(app::flag_pair_json(std::pair{false, std::optional<float>(kInf)}).dump(), "[false,null]");
  EXPECT_TRUE(app::flag_pair_json(std::nullopt).is_null());
  EXPECT_EQ(app::value_map_json({{"gain", 0.5}, {"bypass", false}}).dump(),
            R"({"bypass":false,"gain":0.5})");
}

}  // namespace

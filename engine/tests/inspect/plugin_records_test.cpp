#include "tessaphon/engine/inspect/plugin_records.hpp"

#include <gtest/gtest.h>

#include <limits>

#include <nlohmann/json.hpp>

namespace tessaphon::engine {
namespace {

constexpr std::string_view kModes[] = {"Mono", "Stereo"};

TEST(PluginRecords, ParameterForms) {
  const ParamDescriptor cutoff{"cutoff", "Cutoff", 0.1f, 20000.0f, 0.5f, ParamUnit::Hz, ParamTaper::Log, {}};
  EXPECT_EQ(json_text(param_descriptor_to_json(cutoff)),
            R"({"choices":[],"default":0.5,"id":"cutoff","max":20000.0,"min":0.10000000149011612,"name":"Cutoff",)"
            R"("taper":"Log","unit":"Hz"})");
  const ParamDescriptor mode{"mode", "Mode", 0.0f, 1.0f, 0.0f, ParamUnit::Choice, ParamTaper::Linear, kModes};
  EXPECT_EQ(param_descriptor_to_json(mode)["choices"], Json::parse(R"(["Mono", "Stereo"])"));

  const ParamDescriptor params[] = {cutoff, mode, {"cutoff", "Second", 0.0f, 1.0f, 0.0f, ParamUnit::None, ParamTaper::Linear, {}}};
  EXPECT_EQ(param_by_id(params, "cutoff"), &params[0]);  // the first of two with one id
  EXPECT_EQ(param_by_id(params, "Cutoff"), nullptr);

  struct Case {
    const ParamDescriptor& param;
    float in;
    float out;
  };
  const Case cases[] = {
      {cutoff, 50000.0f, 20000.0f}, {cutoff, -1.0f, 0.1f}, {cutoff, std::numeric_limits<float>::quiet_NaN(), 0.5f},
      {mode, 0.5f, 1.0f},           {mode, 0.49f, 0.0f},   {mode, 7.0f, 1.0f},
  };
  for (const auto& c : cases) EXPECT_EQ(clamp_param_value(c.param, c.in), c.out) << c.in;
}

TEST(PluginRecords, ClapDescriptorAndNewInserts) {
  ClapPluginInfo info{"clap:com.example.verb", "com.example.verb", "Verb", "Example", "1.0", "A reverb", {},
                      PluginCategory::Reverb, false, "/usr/lib/clap/verb.clap"};
  const auto json = clap_info_to_json(info);
  ASSERT_TRUE(json);
  EXPECT_EQ(json->begin().key(), "category");
  EXPECT_EQ((*json)["category"], "Reverb");
  EXPECT_EQ((*json)["features"], Json::array());
  EXPECT_EQ(std::prev(json->end()).key(), "version");
  info.path = "/usr/lib/clap/\xff.clap";
  EXPECT_EQ(clap_info_to_json(info), std::unexpected(std::string("path contains invalid UTF-8 characters")));

  for (const char* id : {"eq_7band", "no such plug-in"}) {
    const auto insert = insert_with_factory_default(id);
    EXPECT_EQ(insert.plugin, id);
    EXPECT_EQ(insert.preset, "<factory default>");
    EXPECT_TRUE(insert.active);
    EXPECT_FALSE(insert.bypass);
    EXPECT_TRUE(insert.params.empty());
    EXPECT_EQ(insert.state, std::nullopt);
    EXPECT_EQ(insert.sample, std::nullopt);
  }
  EXPECT_EQ(plugin_category_name(PluginCategory::PitchShift), "PitchShift");
  EXPECT_EQ(json_text(plugin_row("gain", "Gain", PluginCategory::Other, false, {})),
            R"({"category":"Other","id":"gain","instrument":false,"name":"Gain","params":[]})");
  EXPECT_EQ(param_unit_name(ParamUnit::Semitones), "Semitones");
}

}  // namespace
}  // namespace tessaphon::engine

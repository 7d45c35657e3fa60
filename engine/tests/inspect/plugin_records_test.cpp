#include "tessaphon/engine/inspect/plugin_records.hpp"

#include <gtest/gtest.h>

#include <limits>

#include <nlohmann/json.hpp>

namespace tessaphon::engine {
namespace {

using dsp::ParamInfo;
using dsp::ParamUnit;

constexpr std::string_view kModes[] = {"Mono", "Stereo"};

TEST(PluginRecords, ParameterForms) {
  const ParamInfo cutoff{.id = "cutoff", .label = "Cutoff", .choices = {}, .min = 0.1f, .max = 20000.0f,
                         .default_value = 0.5f, .unit = ParamUnit::Hertz, .logarithmic = true};
  EXPECT_EQ(json_text(param_descriptor_to_json(cutoff)),
            R"({"choices":[],"default":0.5,"id":"cutoff","max":20000.0,"min":0.10000000149011612,"name":"Cutoff",)"
            R"("taper":"Log","unit":"Hz"})");
  const ParamInfo mode{.id = "mode", .label = "Mode", .choices = kModes, .min = 0.0f, .max = 1.0f,
                       .default_value = 0.0f, .unit = ParamUnit::Choice, .logarithmic = false};
  EXPECT_EQ(param_descriptor_to_json(mode)["choices"], Json::parse(R"(["Mono", "Stereo"])"));

  ParamInfo second = mode;
  second.id = "cutoff";
  const ParamInfo params[] = {cutoff, mode, second};
  dsp::PluginDescriptor plugin;
  plugin.params = params;
  EXPECT_EQ(dsp::plugin_param_by_id(plugin, "cutoff"), &params[0]);  // the first of two with one id
  EXPECT_EQ(dsp::plugin_param_by_id(plugin, "Cutoff"), nullptr);

  struct Case {
    const ParamInfo& param;
    float in;
    float out;
  };
  const Case cases[] = {
      {cutoff, 50000.0f, 20000.0f}, {cutoff, -1.0f, 0.1f}, {cutoff, std::numeric_limits<float>::quiet_NaN(), 0.5f},
      {mode, 0.5f, 1.0f},           {mode, 0.49f, 0.0f},   {mode, 7.0f, 1.0f},
  };
  for (const auto& c : cases) EXPECT_EQ(dsp::clamp_param_value(c.param, c.in), c.out) << c.in;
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
  dsp::PluginDescriptor gain;
  gain.id = "gain";
  gain.name = "Gain";
  gain.category = PluginCategory::Other;
  EXPECT_EQ(json_text(plugin_row(gain)),
            R"({"category":"Other","id":"gain","instrument":false,"name":"Gain","params":[]})");
  EXPECT_EQ(param_unit_name(ParamUnit::Semitones), "Semitones");
}

// Units are written by their short names whatever the enum calls them, in value order.
TEST(PluginRecords, EveryUnitKeepsItsJsonName) {
  constexpr std::string_view kNames[] = {"None",      "Db",    "Hz",      "Ms",     "Percent", "Ratio",
                                         "Semitones", "Cents", "Seconds", "Toggle", "Choice"};
  for (std::size_t i = 0; i < std::size(kNames); ++i) {
    EXPECT_EQ(param_unit_name(static_cast<ParamUnit>(i)), kNames[i]) << i;
  }
}

// A built-in's row is written straight from its descriptor: the label as "name", the logarithmic
// mark as "taper", Hertz as "Hz" and Plain as "None".
TEST(PluginRecords, BuiltInRowWritesItsParameters) {
  const auto* eq = dsp::builtin_descriptor("eq_1band");
  ASSERT_NE(eq, nullptr);
  const Json row = plugin_row(*eq);
  EXPECT_EQ(row["name"], "EQ 1-Band");
  ASSERT_EQ(row["params"].size(), 5u);
  EXPECT_EQ(json_text(row["params"][1]),
            R"({"choices":[],"default":1000.0,"id":"freq","max":20000.0,"min":20.0,"name":"Freq","taper":"Log","unit":"Hz"})");
  EXPECT_EQ(row["params"][0]["unit"], "Choice");
  EXPECT_EQ(row["params"][0]["choices"].size(), eq->params[0].choices.size());
  EXPECT_EQ(row["params"][3]["unit"], "None");
}

}  // namespace
}  // namespace tessaphon::engine

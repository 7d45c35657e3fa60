#include "tessaphon/dsp/plugins/plugin_descriptor.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>

#include "tessaphon/dsp/plugins/plugin_factory.hpp"

namespace tessaphon::dsp {
namespace {

using C = PluginCategory;

TEST(BuiltinCatalogue, ListsTheBuiltinsInMenuOrder) {
  struct Row {
    const char* id;
    const char* name;
    const char* short_name;
    C category;
    bool instrument;
    std::size_t params;
  };
  const Row rows[] = {
      {"eq_1band", "EQ 1-Band", "EQ1", C::Eq, false, 5},
      {"eq_7band", "EQ 7-Band", "EQ7", C::Eq, false, 23},
      {"compressor", "Compressor/Limiter", "Comp", C::Dynamics, false, 11},
      {"expander_gate", "Expander/Gate", "Gate", C::Dynamics, false, 6},
      {"de_esser", "De-Esser", "DeEss", C::Dynamics, false, 4},
      {"maximizer", "Maximizer", "Max", C::Dynamics, false, 3},
      {"channel_strip", "Channel Strip", "Strip", C::Dynamics, false, 22},
      {"room_reverb", "Room Reverb", "Room", C::Reverb, false, 8},
      {"plate_reverb", "Plate Reverb", "Plate", C::Reverb, false, 8},
      {"mod_delay", "Mod Delay", "ModDly", C::Delay, false, 6},
      {"auto_pan", "Auto Pan", "Auto Pan", C::Modulation, false, 14},
      {"chorus", "Chorus", "Chorus", C::Modulation, false, 6},
      {"flanger", "Flanger", "Flanger", C::Modulation, false, 5},
      {"phaser", "Phaser", "Phaser", C::Modulation, false, 6},
      {"ring_mod", "Ring Modulator", "RingMod", C::Modulation, false, 7},
      {"freq_shifter", "Frequency Shifter", "FreqShft", C::Modulation, false, 4},
      {"saturator", "Saturator", "Satur", C::Harmonic, false, 5},
      {"lofi", "Bit Crusher", "Crush", C::Harmonic, false, 4},
      {"rectifier", "Rectifier", "Rectify", C::Harmonic, false, 3},
      {"subharmonic", "Subharmonic", "SubHarm", C::Harmonic, false, 17},
      {"pitch_shifter", "Pitch Shifter", "Pitch", C::PitchShift, false, 3},
      {"time_shift", "Time Shift", "TShift", C::Other, false, 2},
      {"gain", "Gain", "Gain", C::Other, false, 1},
      {"trim", "Trim", "Trim", C::Other, false, 2},
      {"invert", "Invert", "Invert", C::Other, false, 0},
      {"dc_offset_removal", "DC Offset Removal", "DC Rmv", C::Other, false, 1},
      {"signal_generator", "Signal Generator", "SigGen", C::Other, false, 3},
      {"dither", "Dither", "Dither", C::Dither, false, 2},
      {"subtractive_synth", "Subtractive Synth", "SubSynth", C::Instrument, true, 19},
      {"drum_synth", "Drum Synth", "Drums", C::Instrument, true, 11},
      {"sampler", "Sampler", "Sampler", C::Instrument, true, 19},
  };
  const auto catalogue = builtin_descriptors();
  ASSERT_EQ(catalogue.size(), std::size(rows));
  for (std::size_t i = 0; i < catalogue.size(); ++i) {
    const PluginDescriptor& d = catalogue[i];
    const Row& row = rows[i];
    SCOPED_TRACE(row.id);
    EXPECT_EQ(d.id, row.id);
    EXPECT_EQ(d.name, row.name);
    EXPECT_EQ(d.short_name, row.short_name);
    EXPECT_EQ(d.category, row.category);
    EXPECT_EQ(d.is_instrument, row.instrument);
    EXPECT_EQ(d.third_flag, !row.instrument && d.id != "time_shift");
    EXPECT_EQ(d.params.size(), row.params);
    EXPECT_EQ(builtin_descriptor(row.id), &d);

    std::set<std::string> ids;
    for (const ParamInfo& param : d.params) {
      SCOPED_TRACE(std::string(param.id));
      EXPECT_TRUE(ids.insert(std::string(param.id)).second) << "ids are unique within a plug-in";
      EXPECT_LE(param.min, param.default_value);
      EXPECT_LE(param.default_value, param.max);
      if (param.unit == ParamUnit::Choice) {
        EXPECT_EQ(param.min, 0.0f);
        EXPECT_EQ(param.choices.size(), static_cast<std::size_t>(param.max) + 1) << "one label per index";
      } else {
        EXPECT_TRUE(param.choices.empty());
      }
      if (param.unit == ParamUnit::Toggle) EXPECT_TRUE(param.min == 0.0f && param.max == 1.0f);
      EXPECT_EQ(plugin_param_by_id(d, param.id), &param);
    }
  }
}

TEST(BuiltinCatalogue, LooksIdsUpExactly) {
  EXPECT_EQ(builtin_descriptor("Gain"), nullptr);
  EXPECT_EQ(builtin_descriptor("gain "), nullptr);
  EXPECT_EQ(builtin_descriptor(""), nullptr);
  EXPECT_EQ(create_builtin_plugin("Gain"), nullptr);
  EXPECT_EQ(create_builtin_plugin("gain "), nullptr);
  const auto gain = create_builtin_plugin("gain");
  ASSERT_NE(gain, nullptr);
  EXPECT_EQ(gain->descriptor().id, "gain");
  EXPECT_EQ(plugin_param_by_id(*builtin_descriptor("compressor"), "thresh"), nullptr);
}

TEST(BuiltinCatalogue, FactoryMakesEveryBuiltinIncludingTheInstruments) {
  for (const auto& d : builtin_descriptors()) {
    const auto p = create_builtin_plugin(d.id);
    ASSERT_NE(p, nullptr) << d.id;
    EXPECT_EQ(p->descriptor().id, d.id);
    EXPECT_EQ(p->descriptor().params.size(), d.params.size()) << d.id;
  }
  for (const char* id : {"subtractive_synth", "drum_synth", "sampler"})
    EXPECT_TRUE(create_builtin_plugin(id)->descriptor().is_instrument) << id;
}

const ParamInfo& param_of(const char* plugin, const char* param) {
  return *plugin_param_by_id(*builtin_descriptor(plugin), param);
}

TEST(ClampParamValue, NanTakesTheDefaultAndDiscreteUnitsRound) {
  struct Case {
    const char* plugin;
    const char* param;
    float value;
    float stored;
  };
  const Case cases[] = {
      {"compressor", "threshold", NAN, -20.0f},
      {"compressor", "mix", 1e9f, 100.0f},
      {"compressor", "mix", -INFINITY, 0.0f},
      {"compressor", "ratio", 2.5f, 2.5f},       // continuous values are not rounded
      {"compressor", "limiter", 0.5f, 1.0f},     // toggles round half away from zero
      {"compressor", "limiter", 0.49f, 0.0f},
      {"compressor", "limiter", -0.4f, 0.0f},
      {"eq_7band", "hpf_slope", 2.5f, 3.0f},
      {"eq_7band", "hpf_slope", 2.4f, 2.0f},
      {"eq_1band", "type", 6.4f, 6.0f},
      {"eq_1band", "type", -1.0f, 0.0f},
      {"eq_1band", "type", 2.6f, 3.0f},
      {"eq_1band", "type", NAN, 0.0f},
  };
  for (const auto& c : cases)
    EXPECT_EQ(clamp_param_value(param_of(c.plugin, c.param), c.value), c.stored) << c.plugin << "." << c.param << " " << c.value;
}

TEST(ClampParamValue, AnEntryWithMinAboveMaxStillGivesAValue) {
  ParamInfo reversed{"x", "X", {}, 5.0f, 1.0f, 3.0f, ParamUnit::Plain, false};
  EXPECT_TRUE(std::isfinite(clamp_param_value(reversed, 2.0f)));
  EXPECT_TRUE(std::isfinite(clamp_param_value(reversed, NAN)));
}

TEST(FormatParamValue, ShowsEachUnit) {
  constexpr std::string_view kFour[] = {"A", "B", "C", "D"};
  auto with = [](ParamUnit unit, float min, float max) { return ParamInfo{"p", "P", {}, min, max, min, unit, false}; };
  ParamInfo four_choices{"c", "C", kFour, 0.0f, 3.0f, 0.0f, ParamUnit::Choice, false};
  ParamInfo wide_choice{"c", "C", kFour, 0.0f, 9.0f, 0.0f, ParamUnit::Choice, false};
  struct Case {
    ParamInfo param;
    float value;
    const char* text;
  };
  const Case cases[] = {
      {with(ParamUnit::Plain, 0, 100), 8.0f, "8.00"},
      {with(ParamUnit::Decibels, -144, 24), -96.0f, "-inf dB"},
      {with(ParamUnit::Decibels, -144, 24), -95.9f, "-inf dB"},
      {with(ParamUnit::Decibels, -144, 24), -95.8f, "-95.8 dB"},
      {with(ParamUnit::Decibels, -144, 24), 3.25f, "3.2 dB"},
      {with(ParamUnit::Hertz, 0, 20000), 999.9f, "999.9 Hz"},
      {with(ParamUnit::Hertz, 0, 20000), 1000.0f, "1.00 kHz"},
      {with(ParamUnit::Hertz, 0, 20000), 12345.0f, "12.35 kHz"},
      {with(ParamUnit::Milliseconds, 0, 1000), 0.5f, "0.5 ms"},
      {with(ParamUnit::Percent, 0, 100), 49.6f, "50%"},
      {with(ParamUnit::Ratio, 1, 100), 4.0f, "4.0:1"},
      {with(ParamUnit::Semitones, -24, 24), -12.0f, "-12 st"},
      {with(ParamUnit::Cents, -100, 100), 7.0f, "7 ct"},
      {with(ParamUnit::Seconds, 0, 20), 1.2f, "1.20 s"},
      {with(ParamUnit::Toggle, 0, 1), 0.5f, "On"},
      {with(ParamUnit::Toggle, 0, 1), 0.4f, "Off"},
      {with(ParamUnit::Percent, 0, 100), NAN, "0%"},        // NaN takes the default
      {with(ParamUnit::Milliseconds, 0, 10), 50.0f, "10.0 ms"},  // clamped before showing
      {four_choices, 3.6f, "D"},
      {four_choices, 1.0f, "B"},
      {four_choices, -2.0f, "A"},
      {wide_choice, 7.0f, "7"},  // past the last label: the bare number
  };
  for (const auto& c : cases) EXPECT_EQ(format_param_value(c.param, c.value), c.text) << c.value;
}

TEST(FormatParamValue, ShowsBuiltinChoiceLabels) {
  EXPECT_EQ(format_param_value(param_of("eq_7band", "hpf_slope"), 3.0f), "24 dB/oct");
  EXPECT_EQ(format_param_value(param_of("phaser", "stages"), 4.0f), "12");
  EXPECT_EQ(format_param_value(param_of("ring_mod", "mod_source"), 2.0f), "Sample & Hold");
}

}  // namespace
}  // namespace tessaphon::dsp

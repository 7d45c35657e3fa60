#pragma once
// How a plug-in describes itself: its identifier, names, category and parameters. Built-ins have
// one static descriptor each; the hosts build one per hosted plug-in.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace tessaphon::dsp {

// How a parameter's value is read and shown. Toggle and Choice are the discrete units.
enum class ParamUnit : std::uint8_t {
  Plain,
  Decibels,
  Hertz,
  Milliseconds,
  Percent,
  Ratio,
  Semitones,
  Cents,
  Seconds,
  Toggle,
  Choice,
};

// Grouping used by the menus and by the commands that bypass inserts by kind.
enum class PluginCategory : std::uint8_t {
  Eq,
  Dynamics,
  PitchShift,
  Reverb,
  Delay,
  Modulation,
  Harmonic,
  Dither,
  Instrument,
  Other,
};

constexpr bool is_discrete(ParamUnit unit) { return unit == ParamUnit::Toggle || unit == ParamUnit::Choice; }

// One parameter: static and read-only. Its position in the descriptor is its index in the store.
struct ParamInfo {
  std::string_view id;     // unique within the plug-in, compared byte for byte
  std::string_view label;  // shown to the user
  std::span<const std::string_view> choices;  // labels of a Choice parameter, index 0 first
  float min = 0.0f;
  float max = 1.0f;
  float default_value = 0.0f;
  ParamUnit unit = ParamUnit::Plain;
  bool logarithmic = false;  // sliders move on a logarithmic scale (applied only when min > 0)
};

struct PluginDescriptor {
  std::string_view id;  // stored in sessions and used by commands
  std::string_view name;
  std::string_view short_name;
  std::span<const ParamInfo> params;  // in display order
  PluginCategory category = PluginCategory::Other;
  bool is_instrument = false;  // makes sound from notes; belongs in an instrument slot
  // Set for every built-in effect except the time shift; clear for instruments and hosted
  // plug-ins. Nothing in this library reads it.
  bool third_flag = false;
};

// The 31 built-ins in menu order.
std::span<const PluginDescriptor> builtin_descriptors();

// The built-in with exactly this id (byte-wise, case-sensitive), or null.
const PluginDescriptor* builtin_descriptor(std::string_view id);

// The first parameter whose id equals `id` exactly, or null.
const ParamInfo* plugin_param_by_id(const PluginDescriptor& descriptor, std::string_view id);

// The value a parameter stores: NaN gives the default, the rest is clamped to min..max; discrete
// units are then rounded half away from zero and clamped again.
float clamp_param_value(const ParamInfo& param, float value);

// The display text of a value after clamp_param_value ("-inf dB", "1.00 kHz", "On", "Saw" ...).
std::string format_param_value(const ParamInfo& param, float value);

}  // namespace tessaphon::dsp

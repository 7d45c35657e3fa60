#pragma once
// The built-ins by position in the catalogue, for the factory and the plug-ins themselves.
#include <cstddef>
#include <optional>
#include <string_view>

#include "tessaphon/dsp/plugins/plugin_descriptor.hpp"

namespace tessaphon::dsp {

enum class Builtin : std::size_t {
  Eq1Band,
  Eq7Band,
  Compressor,
  ExpanderGate,
  DeEsser,
  Maximizer,
  ChannelStrip,
  RoomReverb,
  PlateReverb,
  ModDelay,
  AutoPan,
  Chorus,
  Flanger,
  Phaser,
  RingMod,
  FreqShifter,
  Saturator,
  Lofi,
  Rectifier,
  Subharmonic,
  PitchShifter,
  TimeShift,
  Gain,
  Trim,
  Invert,
  DcOffsetRemoval,
  SignalGenerator,
  Dither,
  SubtractiveSynth,
  DrumSynth,
  Sampler,
};

inline constexpr std::size_t kBuiltinCount = 31;

const PluginDescriptor& descriptor_of(Builtin which);
std::optional<Builtin> builtin_by_id(std::string_view id);

}  // namespace tessaphon::dsp

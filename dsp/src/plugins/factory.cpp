#include "tessaphon/dsp/plugins/plugin_factory.hpp"

#include <memory>

#include "catalogue.hpp"
#include "pan_ring_plugins.hpp"
#include "reverb_plugin.hpp"
#include "modulation_plugins.hpp"
#include "shift_plugins.hpp"
#include "harmonic_plugins.hpp"
#include "deesser_maximizer.hpp"
#include "channel_strip.hpp"
#include "dynamics_plugins.hpp"
#include "eq_plugin.hpp"
#include "utility_plugins.hpp"
#include "drum_synth.hpp"
#include "sampler.hpp"
#include "subtractive_synth.hpp"

namespace tessaphon::dsp {

PluginBox create_builtin_plugin(std::string_view id) {
  const auto which = builtin_by_id(id);
  if (!which) return nullptr;
  switch (*which) {
    case Builtin::Eq1Band: return std::make_unique<EqPlugin>(EqKind::OneBand);
    case Builtin::Eq7Band: return std::make_unique<EqPlugin>(EqKind::SevenBand);
    case Builtin::Compressor: return std::make_unique<CompressorPlugin>();
    case Builtin::ExpanderGate: return std::make_unique<ExpanderGatePlugin>();
    case Builtin::ChannelStrip: return std::make_unique<ChannelStripPlugin>();
    case Builtin::DeEsser: return std::make_unique<DeEsserPlugin>();
    case Builtin::Maximizer: return std::make_unique<MaximizerPlugin>();
    case Builtin::Saturator: return std::make_unique<SaturatorPlugin>();
    case Builtin::Lofi: return std::make_unique<BitCrusherPlugin>();
    case Builtin::Rectifier: return std::make_unique<RectifierPlugin>();
    case Builtin::Subharmonic: return std::make_unique<SubharmonicPlugin>();
    case Builtin::PitchShifter: return std::make_unique<PitchShifterPlugin>();
    case Builtin::FreqShifter: return std::make_unique<FreqShifterPlugin>();
    case Builtin::TimeShift: return std::make_unique<TimeShiftPlugin>();
    case Builtin::Chorus: return std::make_unique<ChorusFlangerPlugin>(false);
    case Builtin::Flanger: return std::make_unique<ChorusFlangerPlugin>(true);
    case Builtin::ModDelay: return std::make_unique<ModDelayPlugin>();
    case Builtin::Phaser: return std::make_unique<PhaserPlugin>();
    case Builtin::RoomReverb: return std::make_unique<ReverbPlugin>(false);
    case Builtin::PlateReverb: return std::make_unique<ReverbPlugin>(true);
    case Builtin::AutoPan: return std::make_unique<AutoPanPlugin>();
    case Builtin::RingMod: return std::make_unique<RingModPlugin>();
    case Builtin::Gain: return std::make_unique<GainPlugin>(false);
    case Builtin::Trim: return std::make_unique<GainPlugin>(true);
    case Builtin::Invert: return std::make_unique<InvertPlugin>();
    case Builtin::DcOffsetRemoval: return std::make_unique<DcOffsetRemovalPlugin>();
    case Builtin::Dither: return std::make_unique<DitherPlugin>();
    case Builtin::SignalGenerator: return std::make_unique<SignalGeneratorPlugin>();
    case Builtin::SubtractiveSynth: return std::make_unique<SubtractiveSynthPlugin>();
    case Builtin::DrumSynth: return std::make_unique<DrumSynthPlugin>();
    case Builtin::Sampler: return std::make_unique<SamplerPlugin>();
  }
  return nullptr;
}

}  // namespace tessaphon::dsp

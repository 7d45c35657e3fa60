// The descriptors of the built-in plug-ins, in menu order.
#include "catalogue.hpp"

#include <array>

namespace tessaphon::dsp {
namespace {

using U = ParamUnit;
using C = PluginCategory;
using Choices = std::span<const std::string_view>;

constexpr ParamInfo p(std::string_view id, std::string_view label, float min, float max, float def, U unit,
                      bool log = false, Choices choices = {}) {
  return ParamInfo{id, label, choices, min, max, def, unit, log};
}

constexpr std::string_view kEqTypes[] = {"Peak", "Low Shelf", "High Shelf", "High Pass", "Low Pass", "Notch", "Band Pass"};
constexpr std::string_view kSlopes[] = {"6 dB/oct", "12 dB/oct", "18 dB/oct", "24 dB/oct"};
constexpr std::string_view kPhaserStages[] = {"2", "4", "6", "8", "12"};
constexpr std::string_view kPanSources[] = {"LFO", "Envelope"};
constexpr std::string_view kPanPaths[] = {"Left to Right", "Right to Left"};
constexpr std::string_view kPanWaves[] = {"Sine", "Triangle", "Square", "Saw Up", "Saw Down", "Half Sine", "4 Step Triangle"};
constexpr std::string_view kPanTriggers[] = {"Free", "Single", "Beat Clock", "Envelope", "Manual"};
constexpr std::string_view kPanDurations[] = {"16th Note", "8th Note", "1 Beat", "2 Beats", "1 Bar", "2 Bars", "4 Bars"};
constexpr std::string_view kRingEffects[] = {"Ring", "Frequency Mod", "Resonator +", "Resonator -"};
constexpr std::string_view kRingSources[] = {"LFO", "Envelope", "Sample & Hold"};
constexpr std::string_view kShiftModes[] = {"Up", "Down", "Up & Down", "Stereo"};
constexpr std::string_view kRectifierModes[] = {"Half Wave", "Full Wave"};
constexpr std::string_view kSubRanges[] = {"120-180 Hz", "80-120 Hz", "60-90 Hz", "40-60 Hz"};
constexpr std::string_view kSubCharacters[] = {"Clean I", "Clean II", "Resonant I", "Resonant II", "Distort I", "Distort II"};
constexpr std::string_view kDitherBits[] = {"16", "20", "24"};
constexpr std::string_view kGeneratorWaves[] = {"Sine", "Square", "Saw", "Triangle", "White Noise", "Pink Noise"};
constexpr std::string_view kSynthWaves[] = {"Saw", "Square", "Sine", "Triangle"};
constexpr std::string_view kPlayModes[] = {"Gate", "One Shot"};
constexpr std::string_view kLoopModes[] = {"Off", "Forward", "Ping-Pong"};

constexpr ParamInfo kEq1[] = {
    p("type", "Type", 0, 6, 0, U::Choice, false, kEqTypes),
    p("freq", "Freq", 20, 20000, 1000, U::Hertz, true),
    p("gain", "Gain", -24, 24, 0, U::Decibels),
    p("q", "Q", 0.1f, 10, 1, U::Plain, true),
    p("output_gain", "Output", -24, 24, 0, U::Decibels),
};

constexpr ParamInfo kEq7[] = {
    p("input_gain", "Input", -24, 24, 0, U::Decibels),
    p("hpf_on", "HPF", 0, 1, 0, U::Toggle),
    p("hpf_freq", "HPF Freq", 10, 2000, 80, U::Hertz, true),
    p("hpf_slope", "HPF Slope", 0, 3, 1, U::Choice, false, kSlopes),
    p("low_shelf_freq", "LF Freq", 20, 1000, 100, U::Hertz, true),
    p("low_shelf_gain", "LF Gain", -24, 24, 0, U::Decibels),
    p("low_shelf_q", "LF Q", 0.3f, 2, 0.707f, U::Plain, true),
    p("low_mid_freq", "LMF Freq", 20, 2000, 250, U::Hertz, true),
    p("low_mid_gain", "LMF Gain", -24, 24, 0, U::Decibels),
    p("low_mid_q", "LMF Q", 0.1f, 10, 1, U::Plain, true),
    p("mid_freq", "MF Freq", 100, 8000, 1000, U::Hertz, true),
    p("mid_gain", "MF Gain", -24, 24, 0, U::Decibels),
    p("mid_q", "MF Q", 0.1f, 10, 1, U::Plain, true),
    p("high_mid_freq", "HMF Freq", 500, 20000, 4000, U::Hertz, true),
    p("high_mid_gain", "HMF Gain", -24, 24, 0, U::Decibels),
    p("high_mid_q", "HMF Q", 0.1f, 10, 1, U::Plain, true),
    p("high_shelf_freq", "HF Freq", 1000, 20000, 8000, U::Hertz, true),
    p("high_shelf_gain", "HF Gain", -24, 24, 0, U::Decibels),
    p("high_shelf_q", "HF Q", 0.3f, 2, 0.707f, U::Plain, true),
    p("lpf_on", "LPF", 0, 1, 0, U::Toggle),
    p("lpf_freq", "LPF Freq", 1000, 20000, 18000, U::Hertz, true),
    p("lpf_slope", "LPF Slope", 0, 3, 1, U::Choice, false, kSlopes),
    p("output_gain", "Output", -24, 24, 0, U::Decibels),
};

constexpr ParamInfo kCompressor[] = {
    p("threshold", "Threshold", -60, 0, -20, U::Decibels),
    p("ratio", "Ratio", 1, 100, 4, U::Ratio, true),
    p("attack", "Attack", 0.01f, 300, 10, U::Milliseconds, true),
    p("release", "Release", 5, 3000, 100, U::Milliseconds, true),
    p("knee", "Knee", 0, 24, 6, U::Decibels),
    p("makeup", "Makeup", 0, 40, 0, U::Decibels),
    p("sc_hpf_on", "SC HPF", 0, 1, 0, U::Toggle),
    p("sc_hpf_freq", "SC HPF Freq", 20, 500, 100, U::Hertz, true),
    p("limiter", "Limit", 0, 1, 0, U::Toggle),
    p("lookahead", "Lookahead", 0, 10, 0, U::Milliseconds),
    p("mix", "Mix", 0, 100, 100, U::Percent),
};

constexpr ParamInfo kExpanderGate[] = {
    p("threshold", "Threshold", -80, 0, -40, U::Decibels),
    p("ratio", "Ratio", 1, 100, 100, U::Ratio, true),
    p("range", "Range", 0, 80, 80, U::Decibels),
    p("attack", "Attack", 0.01f, 100, 0.5f, U::Milliseconds, true),
    p("hold", "Hold", 0, 2000, 50, U::Milliseconds),
    p("release", "Release", 1, 4000, 100, U::Milliseconds, true),
};

constexpr ParamInfo kDeEsser[] = {
    p("freq", "Freq", 2000, 16000, 6000, U::Hertz, true),
    p("range", "Range", 0, 40, 10, U::Decibels),
    p("threshold", "Threshold", -60, 0, -30, U::Decibels),
    p("listen", "Listen", 0, 1, 0, U::Toggle),
};

constexpr ParamInfo kMaximizer[] = {
    p("threshold", "Threshold", -30, 0, 0, U::Decibels),
    p("ceiling", "Ceiling", -30, 0, -0.3f, U::Decibels),
    p("release", "Release", 1, 1000, 50, U::Milliseconds, true),
};

constexpr ParamInfo kChannelStrip[] = {
    p("input_gain", "Input", -24, 24, 0, U::Decibels),
    p("gate_on", "Gate", 0, 1, 0, U::Toggle),
    p("gate_threshold", "Gate Thresh", -80, 0, -50, U::Decibels),
    p("gate_range", "Gate Range", 0, 80, 40, U::Decibels),
    p("gate_release", "Gate Release", 1, 4000, 150, U::Milliseconds, true),
    p("comp_on", "Comp", 0, 1, 0, U::Toggle),
    p("comp_threshold", "Comp Thresh", -60, 0, -18, U::Decibels),
    p("comp_ratio", "Comp Ratio", 1, 100, 3, U::Ratio, true),
    p("comp_attack", "Comp Attack", 0.01f, 300, 10, U::Milliseconds, true),
    p("comp_release", "Comp Release", 5, 3000, 120, U::Milliseconds, true),
    p("comp_makeup", "Comp Makeup", 0, 40, 0, U::Decibels),
    p("eq_on", "EQ", 0, 1, 1, U::Toggle),
    p("hpf_on", "HPF", 0, 1, 0, U::Toggle),
    p("hpf_freq", "HPF Freq", 10, 2000, 80, U::Hertz, true),
    p("low_gain", "Low Gain", -24, 24, 0, U::Decibels),
    p("low_freq", "Low Freq", 20, 1000, 100, U::Hertz, true),
    p("mid_gain", "Mid Gain", -24, 24, 0, U::Decibels),
    p("mid_freq", "Mid Freq", 100, 8000, 1000, U::Hertz, true),
    p("mid_q", "Mid Q", 0.1f, 10, 1, U::Plain, true),
    p("high_gain", "High Gain", -24, 24, 0, U::Decibels),
    p("high_freq", "High Freq", 1000, 20000, 8000, U::Hertz, true),
    p("output_gain", "Output", -24, 24, 0, U::Decibels),
};

constexpr ParamInfo kRoomReverb[] = {
    p("mix", "Mix", 0, 100, 25, U::Percent),
    p("pre_delay", "Pre-Delay", 0, 250, 10, U::Milliseconds),
    p("decay", "Decay", 0.1f, 20, 1.2f, U::Seconds, true),
    p("size", "Size", 0, 100, 50, U::Percent),
    p("damping", "HF Damping", 1000, 20000, 6000, U::Hertz, true),
    p("diffusion", "Diffusion", 0, 100, 70, U::Percent),
    p("width", "Width", 0, 100, 100, U::Percent),
    p("low_cut", "Low Cut", 20, 1000, 20, U::Hertz, true),
};

constexpr ParamInfo kPlateReverb[] = {
    p("mix", "Mix", 0, 100, 30, U::Percent),
    p("pre_delay", "Pre-Delay", 0, 250, 20, U::Milliseconds),
    p("decay", "Decay", 0.1f, 20, 2.5f, U::Seconds, true),
    p("size", "Size", 0, 100, 50, U::Percent),
    p("damping", "HF Damping", 1000, 20000, 10000, U::Hertz, true),
    p("diffusion", "Diffusion", 0, 100, 85, U::Percent),
    p("width", "Width", 0, 100, 100, U::Percent),
    p("low_cut", "Low Cut", 20, 1000, 20, U::Hertz, true),
};

constexpr ParamInfo kModDelay[] = {
    p("time", "Time", 1, 2000, 250, U::Milliseconds, true),
    p("feedback", "Feedback", -99, 99, 30, U::Percent),
    p("mix", "Mix", 0, 100, 30, U::Percent),
    p("mod_rate", "Mod Rate", 0.01f, 10, 0.5f, U::Hertz, true),
    p("mod_depth", "Mod Depth", 0, 100, 0, U::Percent),
    p("lpf", "LPF", 500, 20000, 12000, U::Hertz, true),
};

constexpr ParamInfo kAutoPan[] = {
    p("output", "Output", -24, 12, 0, U::Decibels),
    p("width", "Width", 0, 100, 100, U::Percent),
    p("manual", "Manual", -100, 100, 0, U::Percent),
    p("source", "Source", 0, 1, 0, U::Choice, false, kPanSources),
    p("path", "Path", 0, 1, 0, U::Choice, false, kPanPaths),
    p("rate", "Rate (BPM)", 1, 960, 120, U::Plain, true),
    p("waveform", "Waveform", 0, 6, 0, U::Choice, false, kPanWaves),
    p("trigger", "Trigger", 0, 4, 0, U::Choice, false, kPanTriggers),
    p("retrigger", "Manual Trigger", 0, 1, 0, U::Toggle),
    p("link_tempo", "Link to Tempo", 0, 1, 0, U::Toggle),
    p("duration", "Duration", 0, 6, 4, U::Choice, false, kPanDurations),
    p("threshold", "Threshold", -60, -1, -30, U::Decibels),
    p("attack", "Attack", 0.1f, 100, 5, U::Milliseconds, true),
    p("release", "Release", 5, 2000, 150, U::Milliseconds, true),
};

constexpr ParamInfo kChorus[] = {
    p("rate", "Rate", 0.05f, 5, 0.8f, U::Hertz, true),
    p("depth", "Depth", 0, 100, 50, U::Percent),
    p("delay", "Delay", 5, 30, 12, U::Milliseconds),
    p("feedback", "Feedback", 0, 90, 0, U::Percent),
    p("mix", "Mix", 0, 100, 50, U::Percent),
    p("spread", "Spread", 0, 100, 100, U::Percent),
};

constexpr ParamInfo kFlanger[] = {
    p("rate", "Rate", 0.02f, 5, 0.25f, U::Hertz, true),
    p("depth", "Depth", 0, 100, 70, U::Percent),
    p("delay", "Delay", 0.1f, 10, 2, U::Milliseconds),
    p("feedback", "Feedback", -95, 95, 50, U::Percent),
    p("mix", "Mix", 0, 100, 50, U::Percent),
};

constexpr ParamInfo kPhaser[] = {
    p("rate", "Rate", 0.02f, 5, 0.5f, U::Hertz, true),
    p("depth", "Depth", 0, 100, 70, U::Percent),
    p("stages", "Stages", 0, 4, 2, U::Choice, false, kPhaserStages),
    p("feedback", "Feedback", -95, 95, 40, U::Percent),
    p("center", "Center", 100, 4000, 800, U::Hertz, true),
    p("mix", "Mix", 0, 100, 50, U::Percent),
};

constexpr ParamInfo kRingMod[] = {
    p("effect", "Effect", 0, 3, 0, U::Choice, false, kRingEffects),
    p("frequency", "Frequency", 20, 5000, 440, U::Hertz, true),
    p("resonance", "Resonance", 0, 95, 50, U::Percent),
    p("mod_source", "Mod Source", 0, 2, 0, U::Choice, false, kRingSources),
    p("mod_rate", "Mod Rate", 0.05f, 20, 1, U::Hertz, true),
    p("mod_depth", "Mod Depth", 0, 100, 0, U::Percent),
    p("mix", "Mix", 0, 100, 100, U::Percent),
};

constexpr ParamInfo kFreqShifter[] = {
    p("frequency", "Frequency", 0.01f, 5000, 100, U::Hertz, true),
    p("mode", "Mode", 0, 3, 0, U::Choice, false, kShiftModes),
    p("feedback", "Feedback", 0, 70, 0, U::Percent),
    p("mix", "Mix", 0, 100, 100, U::Percent),
};

constexpr ParamInfo kSaturator[] = {
    p("drive", "Drive", 0, 36, 6, U::Decibels),
    p("bias", "Asymmetry", 0, 100, 0, U::Percent),
    p("tone", "Tone", 1000, 20000, 20000, U::Hertz, true),
    p("mix", "Mix", 0, 100, 100, U::Percent),
    p("output", "Output", -24, 12, 0, U::Decibels),
};

constexpr ParamInfo kLofi[] = {
    p("bits", "Bit Depth", 1, 24, 8, U::Plain),
    p("sample_rate", "Sample Rate", 500, 48000, 11025, U::Hertz, true),
    p("noise", "Noise", 0, 100, 0, U::Percent),
    p("mix", "Mix", 0, 100, 100, U::Percent),
};

constexpr ParamInfo kRectifier[] = {
    p("mode", "Mode", 0, 1, 1, U::Choice, false, kRectifierModes),
    p("mix", "Mix", 0, 100, 100, U::Percent),
    p("output", "Output", -24, 12, 0, U::Decibels),
};

constexpr ParamInfo kSubharmonic[] = {
    p("input", "Input", -18, 18, 0, U::Decibels),
    p("range", "Range", 0, 3, 2, U::Choice, false, kSubRanges),
    p("lower_gain", "Lower Gain", -120, 24, 0, U::Decibels),
    p("upper_gain", "Upper Gain", -120, 24, -6, U::Decibels),
    p("direct_gain", "Direct Gain", -120, 24, -120, U::Decibels),
    p("lower_solo", "Lower Solo", 0, 1, 0, U::Toggle),
    p("upper_solo", "Upper Solo", 0, 1, 0, U::Toggle),
    p("direct_solo", "Direct Solo", 0, 1, 0, U::Toggle),
    p("drive", "Drive", -18, 18, 0, U::Decibels),
    p("character", "Character", 0, 5, 0, U::Choice, false, kSubCharacters),
    p("hp_freq", "HP Freq", 5, 1000, 20, U::Hertz, true),
    p("hp_q", "HP Q", 0.1f, 5, 0.707f, U::Plain, true),
    p("lp_freq", "LP Freq", 5, 1000, 200, U::Hertz, true),
    p("lp_q", "LP Q", 0.1f, 5, 0.707f, U::Plain, true),
    p("mix", "Mix", 0, 100, 50, U::Percent),
    p("wet_solo", "Wet Solo", 0, 1, 0, U::Toggle),
    p("output", "Output", -18, 18, 0, U::Decibels),
};

constexpr ParamInfo kPitchShifter[] = {
    p("semitones", "Semitones", -24, 24, 0, U::Semitones),
    p("cents", "Fine", -100, 100, 0, U::Cents),
    p("mix", "Mix", 0, 100, 100, U::Percent),
};

constexpr ParamInfo kTimeShift[] = {
    p("delay_ms", "Delay", 0, 1000, 0, U::Milliseconds),
    p("delay_samples", "Samples", 0, 10000, 0, U::Plain),
};

constexpr ParamInfo kGain[] = {
    p("gain", "Gain", -96, 24, 0, U::Decibels),
};

constexpr ParamInfo kTrim[] = {
    p("gain", "Trim", -96, 12, 0, U::Decibels),
    p("invert", "Phase Invert", 0, 1, 0, U::Toggle),
};

constexpr ParamInfo kDcOffsetRemoval[] = {
    p("cutoff", "Cutoff", 1, 40, 5, U::Hertz, true),
};

constexpr ParamInfo kSignalGenerator[] = {
    p("waveform", "Waveform", 0, 5, 0, U::Choice, false, kGeneratorWaves),
    p("freq", "Frequency", 20, 20000, 1000, U::Hertz, true),
    p("level", "Level", -96, 0, -20, U::Decibels),
};

constexpr ParamInfo kDither[] = {
    p("bits", "Bit Depth", 0, 2, 0, U::Choice, false, kDitherBits),
    p("noise_shaping", "Noise Shaping", 0, 1, 0, U::Toggle),
};

constexpr ParamInfo kSubtractiveSynth[] = {
    p("osc1_wave", "Osc 1", 0, 3, 0, U::Choice, false, kSynthWaves),
    p("osc2_wave", "Osc 2", 0, 3, 0, U::Choice, false, kSynthWaves),
    p("osc2_semitones", "Osc 2 Pitch", -24, 24, 0, U::Semitones),
    p("osc2_detune", "Osc 2 Detune", -100, 100, 7, U::Cents),
    p("osc_mix", "Osc Mix", 0, 100, 50, U::Percent),
    p("cutoff", "Cutoff", 20, 20000, 2000, U::Hertz, true),
    p("resonance", "Resonance", 0, 100, 20, U::Percent),
    p("filter_env_amount", "Filter Env", -100, 100, 30, U::Percent),
    p("amp_attack", "Amp Attack", 0.5f, 5000, 5, U::Milliseconds, true),
    p("amp_decay", "Amp Decay", 1, 5000, 200, U::Milliseconds, true),
    p("amp_sustain", "Amp Sustain", 0, 100, 70, U::Percent),
    p("amp_release", "Amp Release", 1, 10000, 300, U::Milliseconds, true),
    p("filter_attack", "Filter Attack", 0.5f, 5000, 5, U::Milliseconds, true),
    p("filter_decay", "Filter Decay", 1, 5000, 300, U::Milliseconds, true),
    p("filter_sustain", "Filter Sustain", 0, 100, 30, U::Percent),
    p("filter_release", "Filter Release", 1, 10000, 300, U::Milliseconds, true),
    p("glide", "Glide", 0, 1000, 0, U::Milliseconds),
    p("velocity", "Velocity Sens", 0, 100, 70, U::Percent),
    p("level", "Level", -48, 6, -6, U::Decibels),
};

constexpr ParamInfo kDrumSynth[] = {
    p("level", "Level", -48, 6, -6, U::Decibels),
    p("kick_tune", "Kick Tune", -12, 12, 0, U::Semitones),
    p("kick_decay", "Kick Decay", 50, 2000, 450, U::Milliseconds, true),
    p("snare_tune", "Snare Tune", -12, 12, 0, U::Semitones),
    p("snare_snappy", "Snare Snappy", 0, 100, 60, U::Percent),
    p("snare_decay", "Snare Decay", 50, 1000, 220, U::Milliseconds, true),
    p("hat_decay", "Closed Hat Decay", 20, 500, 80, U::Milliseconds, true),
    p("open_hat_decay", "Open Hat Decay", 100, 3000, 600, U::Milliseconds, true),
    p("tom_tune", "Tom Tune", -12, 12, 0, U::Semitones),
    p("tom_decay", "Tom Decay", 50, 2000, 500, U::Milliseconds, true),
    p("cymbal_decay", "Cymbal Decay", 200, 6000, 2000, U::Milliseconds, true),
};

constexpr ParamInfo kSampler[] = {
    p("root_note", "Root Note", 0, 127, 60, U::Plain),
    p("transpose", "Transpose", -48, 48, 0, U::Semitones),
    p("fine_tune", "Fine Tune", -100, 100, 0, U::Cents),
    p("key_track", "Key Tracking", 0, 1, 1, U::Toggle),
    p("key_low", "Lowest Key", 0, 127, 0, U::Plain),
    p("key_high", "Highest Key", 0, 127, 127, U::Plain),
    p("vel_low", "Lowest Velocity", 1, 127, 1, U::Plain),
    p("vel_high", "Highest Velocity", 1, 127, 127, U::Plain),
    p("velocity", "Velocity Sens", 0, 100, 70, U::Percent),
    p("attack", "Attack", 0.1f, 5000, 1, U::Milliseconds, true),
    p("decay", "Decay", 1, 10000, 300, U::Milliseconds, true),
    p("sustain", "Sustain", 0, 100, 100, U::Percent),
    p("release", "Release", 1, 10000, 150, U::Milliseconds, true),
    p("play_mode", "Play Mode", 0, 1, 0, U::Choice, false, kPlayModes),
    p("start", "Sample Start", 0, 100, 0, U::Percent),
    p("loop_mode", "Loop", 0, 2, 0, U::Choice, false, kLoopModes),
    p("loop_start", "Loop Start", 0, 100, 0, U::Percent),
    p("loop_end", "Loop End", 0, 100, 100, U::Percent),
    p("level", "Level", -48, 12, 0, U::Decibels),
};

constexpr PluginDescriptor effect(std::string_view id, std::string_view name, std::string_view short_name,
                                  std::span<const ParamInfo> params, C category) {
  return PluginDescriptor{id, name, short_name, params, category, false, true};
}

constexpr PluginDescriptor instrument(std::string_view id, std::string_view name, std::string_view short_name,
                                      std::span<const ParamInfo> params) {
  return PluginDescriptor{id, name, short_name, params, C::Instrument, true, false};
}

// Indexed by Builtin.
constexpr std::array<PluginDescriptor, kBuiltinCount> kCatalogue = {
    effect("eq_1band", "EQ 1-Band", "EQ1", kEq1, C::Eq),
    effect("eq_7band", "EQ 7-Band", "EQ7", kEq7, C::Eq),
    effect("compressor", "Compressor/Limiter", "Comp", kCompressor, C::Dynamics),
    effect("expander_gate", "Expander/Gate", "Gate", kExpanderGate, C::Dynamics),
    effect("de_esser", "De-Esser", "DeEss", kDeEsser, C::Dynamics),
    effect("maximizer", "Maximizer", "Max", kMaximizer, C::Dynamics),
    effect("channel_strip", "Channel Strip", "Strip", kChannelStrip, C::Dynamics),
    effect("room_reverb", "Room Reverb", "Room", kRoomReverb, C::Reverb),
    effect("plate_reverb", "Plate Reverb", "Plate", kPlateReverb, C::Reverb),
    effect("mod_delay", "Mod Delay", "ModDly", kModDelay, C::Delay),
    effect("auto_pan", "Auto Pan", "Auto Pan", kAutoPan, C::Modulation),
    effect("chorus", "Chorus", "Chorus", kChorus, C::Modulation),
    effect("flanger", "Flanger", "Flanger", kFlanger, C::Modulation),
    effect("phaser", "Phaser", "Phaser", kPhaser, C::Modulation),
    effect("ring_mod", "Ring Modulator", "RingMod", kRingMod, C::Modulation),
    effect("freq_shifter", "Frequency Shifter", "FreqShft", kFreqShifter, C::Modulation),
    effect("saturator", "Saturator", "Satur", kSaturator, C::Harmonic),
    effect("lofi", "Bit Crusher", "Crush", kLofi, C::Harmonic),
    effect("rectifier", "Rectifier", "Rectify", kRectifier, C::Harmonic),
    effect("subharmonic", "Subharmonic", "SubHarm", kSubharmonic, C::Harmonic),
    effect("pitch_shifter", "Pitch Shifter", "Pitch", kPitchShifter, C::PitchShift),
    PluginDescriptor{"time_shift", "Time Shift", "TShift", kTimeShift, C::Other, false, false},
    effect("gain", "Gain", "Gain", kGain, C::Other),
    effect("trim", "Trim", "Trim", kTrim, C::Other),
    effect("invert", "Invert", "Invert", {}, C::Other),
    effect("dc_offset_removal", "DC Offset Removal", "DC Rmv", kDcOffsetRemoval, C::Other),
    effect("signal_generator", "Signal Generator", "SigGen", kSignalGenerator, C::Other),
    effect("dither", "Dither", "Dither", kDither, C::Dither),
    instrument("subtractive_synth", "Subtractive Synth", "SubSynth", kSubtractiveSynth),
    instrument("drum_synth", "Drum Synth", "Drums", kDrumSynth),
    instrument("sampler", "Sampler", "Sampler", kSampler),
};

}  // namespace

std::span<const PluginDescriptor> builtin_descriptors() { return kCatalogue; }

const PluginDescriptor& descriptor_of(Builtin which) { return kCatalogue[static_cast<std::size_t>(which)]; }

std::optional<Builtin> builtin_by_id(std::string_view id) {
  for (std::size_t i = 0; i < kCatalogue.size(); ++i)
    if (kCatalogue[i].id == id) return static_cast<Builtin>(i);
  return std::nullopt;
}

const PluginDescriptor* builtin_descriptor(std::string_view id) {
  const auto which = builtin_by_id(id);
  return which ? &descriptor_of(*which) : nullptr;
}

const ParamInfo* plugin_param_by_id(const PluginDescriptor& descriptor, std::string_view id) {
  for (const auto& param : descriptor.params)
    if (param.id == id) return &param;
  return nullptr;
}

}  // namespace tessaphon::dsp

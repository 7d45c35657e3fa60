#include "drum_synth.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tessaphon::dsp {
namespace {

enum DrumParam : std::size_t {
  kLevel,
  kKickTune,
  kKickDecay,
  kSnareTune,
  kSnareSnappy,
  kSnareDecay,
  kHatDecay,
  kOpenHatDecay,
  kTomTune,
  kTomDecay,
  kCymbalDecay,
};

constexpr std::array<float, 6> kMetalFreqs = {263.0f, 400.0f, 421.0f, 474.0f, 587.0f, 845.0f};
constexpr std::array<float, 6> kMetalPhases = {0.0f, 0.13f, 0.26f, 0.39f, 0.52f, 0.65f};
constexpr float kEndLevel = 1e-4f;

float wrap01(float x) {
  return x - std::floor(x);
}

float tune_factor(float semitones) {
  return std::exp2(semitones / 12.0f);
}

BiquadSection section(FilterKind kind, float freq, float q, float rate) {
  return BiquadSection{design_biquad(kind, freq, q, 0.0f, rate), 0.0f, 0.0f};
}

}  // namespace

DrumSynthPlugin::DrumSynthPlugin() : StoredParamPlugin(descriptor_of(Builtin::DrumSynth)) {
  free_voices();
  for (std::size_t i = 0; i < kVoices; ++i)
    voices_[i].noise_state = 48879u + 977u * static_cast<std::uint32_t>(i);
  level_.target = db_to_gain(-6.0f);
  level_.current = level_.target;
}

void DrumSynthPlugin::free_voices() {
  for (DrumVoice& v : voices_) v.kind = -1;
}

void DrumSynthPlugin::params_changed(std::size_t) {
  set_target_if_finite(level_, db_to_gain(value(kLevel)));
}

void DrumSynthPlugin::prepare(std::size_t, std::size_t channels, float rate) {
  host_rate_ = sanitize_rate(rate);
  channel_count_ = kept_channels(channels);
  level_.coeff = time_constant_coeff(0.020f, host_rate_);
  params_changed(kLevel);
  free_voices();
  events_.clear();
  snap(level_);
}

void DrumSynthPlugin::reset() {
  free_voices();
  events_.clear();
  snap(level_);
}

std::size_t DrumSynthPlugin::tail() const {
  const double ms = std::max(value(kKickDecay), value(kCymbalDecay));
  return whole_samples(ms * 0.001 * host_rate_);
}

void DrumSynthPlugin::note_on(std::size_t offset, std::uint8_t note, std::uint8_t velocity) {
  push_instrument_event(events_, offset,
                        pack_instrument_event(InstrumentEvent::kNoteOn, note, velocity));
}

void DrumSynthPlugin::all_notes_off() {
  push_instrument_event(events_, 0, pack_instrument_event(InstrumentEvent::kAllNotesOff, 0, 0));
}

float DrumSynthPlugin::decay(float seconds) const {
  const double frames = static_cast<double>(seconds) * host_rate_;
  if (!std::isfinite(frames)) return 0.001f;
  return static_cast<float>(std::exp(-6.9077554 / std::max(frames, 1.0)));
}

void DrumSynthPlugin::apply_rt(const InstrumentEvent& event) {
  if (event.kind() == InstrumentEvent::kNoteOn) {
    hit_rt(event.note(), event.velocity());
  } else if (event.kind() == InstrumentEvent::kAllNotesOff) {
    const float fade = decay(0.03f);
    for (DrumVoice& v : voices_) {
      v.coeff_a = std::min(v.coeff_a, fade);
      v.coeff_b = std::min(v.coeff_b, fade);
    }
  }
}

void DrumSynthPlugin::hit_rt(std::uint8_t note, std::uint8_t velocity) {
  if (velocity == 0) return;
  DrumKind kind;
  float tom_base = 0.0f;
  switch (note) {
    case 35:
    case 36:
      kind = DrumKind::Kick;
      break;
    case 38:
    case 40:
      kind = DrumKind::Snare;
      break;
    case 37:
    case 39:
      kind = DrumKind::Clap;
      break;
    case 42:
    case 44:
      kind = DrumKind::ClosedHat;
      break;
    case 46:
      kind = DrumKind::OpenHat;
      break;
    case 41:
    case 43:
      kind = DrumKind::Tom;
      tom_base = 82.0f;
      break;
    case 45:
      kind = DrumKind::Tom;
      tom_base = 110.0f;
      break;
    case 47:
    case 48:
      kind = DrumKind::Tom;
      tom_base = 147.0f;
      break;
    case 50:
      kind = DrumKind::Tom;
      tom_base = 196.0f;
      break;
    case 49:
    case 57:
      kind = DrumKind::Crash;
      break;
    case 51:
    case 59:
      kind = DrumKind::Ride;
      break;
    default:
      return;
  }
  if (kind == DrumKind::ClosedHat) {
    // A closed hat chokes the open hats.
    const float choke = decay(0.015f);
    for (DrumVoice& v : voices_) {
      if (v.kind != static_cast<std::int32_t>(DrumKind::OpenHat)) continue;
      v.coeff_a = std::min(v.coeff_a, choke);
      v.coeff_b = std::min(v.coeff_b, choke);
    }
  }
  ++trigger_count_;
  std::size_t chosen = kVoices;
  for (std::size_t i = 0; i < kVoices && chosen == kVoices; ++i)
    if (voices_[i].kind < 0) chosen = i;
  if (chosen == kVoices) {
    chosen = 0;
    for (std::size_t i = 1; i < kVoices; ++i)
      if (voices_[i].age < voices_[chosen].age) chosen = i;
  }

  DrumVoice& v = voices_[chosen];
  std::uint32_t noise = v.noise_state;
  xorshift32_rt(noise);
  v = DrumVoice{};
  v.noise_state = noise == 0 ? 0x9E3779B9u : noise;
  v.kind = static_cast<std::int32_t>(kind);
  v.velocity = static_cast<float>(std::min<std::uint8_t>(velocity, 127)) / 127.0f;
  v.age = trigger_count_;
  v.env_a = 1.0f;
  v.pitch_env = 1.0f;
  const float rate = host_rate_;
  const float ms = 0.001f;
  auto glide = [&](float from, float to, float seconds) {
    v.freq_start = from;
    v.freq_end = to;
    v.pitch_coeff = decay(seconds);
  };
  auto metal = [&](float freq, float decay_ms, float share) {
    v.coeff_a = decay(decay_ms * ms);
    v.env_b = share;
    v.coeff_b = v.coeff_a;
    v.filter1 = section(FilterKind::HighPass, freq, 0.7f, rate);
    v.filter2 = v.filter1;
    v.square_phases = kMetalPhases;
  };
  switch (kind) {
    case DrumKind::Kick: {
      const float k = tune_factor(value(kKickTune));
      glide(170.0f * k, 48.0f * k, 0.12f);
      v.coeff_a = decay(value(kKickDecay) * ms);
      v.env_b = 0.5f;
      v.coeff_b = decay(0.006f);
      v.filter1 = section(FilterKind::LowPass, 3000.0f, 0.7f, rate);
      break;
    }
    case DrumKind::Snare: {
      const float k = tune_factor(value(kSnareTune));
      glide(260.0f * k, 185.0f * k, 0.04f);
      v.coeff_a = decay(0.6f * value(kSnareDecay) * ms);
      v.env_b = value(kSnareSnappy) / 100.0f + 0.3f;
      v.coeff_b = decay(value(kSnareDecay) * ms);
      v.filter1 = section(FilterKind::HighPass, 1200.0f, 0.7f, rate);
      v.filter2 = section(FilterKind::LowPass, 9000.0f, 0.7f, rate);
      break;
    }
    case DrumKind::Clap:
      v.env_a = 0.0f;
      v.coeff_a = decay(0.025f);
      v.env_b = 1.0f;
      v.coeff_b = decay(0.25f);
      v.filter1 = section(FilterKind::BandPass, 1150.0f, 1.6f, rate);
      break;
    case DrumKind::Tom: {
      const float k = tune_factor(value(kTomTune));
      glide(1.6f * tom_base * k, tom_base * k, 0.18f);
      v.coeff_a = decay(value(kTomDecay) * ms);
      v.env_b = 0.15f;
      v.coeff_b = decay(0.010f);
      v.filter1 = section(FilterKind::LowPass, 4000.0f, 0.7f, rate);
      break;
    }
    case DrumKind::ClosedHat:
      metal(7000.0f, value(kHatDecay), 0.6f);
      break;
    case DrumKind::OpenHat:
      metal(6500.0f, value(kOpenHatDecay), 0.6f);
      break;
    case DrumKind::Crash:
      metal(4500.0f, value(kCymbalDecay), 0.9f);
      break;
    case DrumKind::Ride:
      metal(5500.0f, 0.6f * value(kCymbalDecay), 0.25f);
      break;
  }
}

float DrumSynthPlugin::render_voice_rt(DrumVoice& v) {
  const float noise = uniform_from(xorshift32_rt(v.noise_state));
  const auto kind = static_cast<DrumKind>(v.kind);
  float out = 0.0f;
  bool ended = false;
  auto tone = [&] {
    v.pitch_env *= v.pitch_coeff;
    const float f = (v.freq_start - v.freq_end) * v.pitch_env + v.freq_end;
    v.tone_phase = wrap01(v.tone_phase + f / host_rate_);
    return std::sin(2.0f * std::numbers::pi_v<float> * v.tone_phase);
  };
  // The common end: the level is gone and either the hit is 50 ms old or the noise is gone too.
  auto decayed = [&] {
    return v.env_a <= kEndLevel &&
           (v.elapsed >= whole_samples(0.05 * host_rate_) || v.env_b <= kEndLevel);
  };
  switch (kind) {
    case DrumKind::Kick:
    case DrumKind::Tom:
    case DrumKind::Snare: {
      const float t = tone();
      if (kind == DrumKind::Snare) {
        const float n = biquad_step_rt(v.filter2, biquad_step_rt(v.filter1, noise));
        out = 0.6f * t * v.env_a + 0.7f * n * v.env_b;
      } else {
        out = t * v.env_a + biquad_step_rt(v.filter1, noise) * v.env_b;
      }
      v.env_a *= v.coeff_a;
      v.env_b *= v.coeff_b;
      ++v.elapsed;
      ended = decayed();
      break;
    }
    case DrumKind::Clap: {
      const std::uint64_t o = v.elapsed;
      const float spacing = std::max(0.011f * host_rate_, 1.0f);
      const std::uint64_t s = std::isfinite(spacing) ? static_cast<std::uint64_t>(spacing) : 1;
      float burst = 0.0f;
      if (o < 3 * s) {
        if (o % s == 0) {
          v.env_a = 1.0f;
          burst = 1.0f;
        } else {
          burst = v.env_a;
        }
      }
      const float tail = o >= 2 * s ? 0.6f * v.env_b : 0.0f;
      const float n = biquad_step_rt(v.filter1, noise);
      v.env_a *= v.coeff_a;
      if (o >= 2 * s) v.env_b *= v.coeff_b;
      v.elapsed = o + 1;
      out = std::max(burst, tail) * n * 2.0f;
      ended = o + 1 >= 3 * s && v.env_b <= kEndLevel;
      break;
    }
    default: {
      const float m = (kind == DrumKind::ClosedHat || kind == DrumKind::OpenHat) ? 1.9f : 1.0f;
      float squares = 0.0f;
      for (std::size_t i = 0; i < 6; ++i) {
        v.square_phases[i] = wrap01(v.square_phases[i] + m * kMetalFreqs[i] / host_rate_);
        squares += v.square_phases[i] < 0.5f ? 1.0f : -1.0f;
      }
      const float h = v.env_b;
      const float x = noise * h + (1.0f - h / 2.0f) * squares / 6.0f;
      out = biquad_step_rt(v.filter2, biquad_step_rt(v.filter1, x)) * v.env_a;
      v.env_a *= v.coeff_a;
      ++v.elapsed;
      ended = v.env_a <= kEndLevel &&
              (v.elapsed >= whole_samples(0.05 * host_rate_) || v.env_b * v.coeff_b <= kEndLevel);
      break;
    }
  }
  if (ended) v.kind = -1;
  return out;
}

void DrumSynthPlugin::process(ChannelBuffers buffers, std::size_t frames) {
  const ProcessSpan span = process_span_rt(buffers, channel_count_, frames);
  const std::size_t count = take_events_rt(events_, taken_);
  std::size_t next = 0;
  for (std::size_t i = 0; i < span.frames; ++i) {
    apply_due_events_rt(taken_, count, next, i, span.frames,
                        [this](const InstrumentEvent& e) { apply_rt(e); });
    float sum = 0.0f;
    for (DrumVoice& v : voices_)
      if (v.kind >= 0) sum += render_voice_rt(v) * v.velocity;
    smoother_step_rt(level_);
    const float out = sum * 0.5f * level_.current;
    for (std::size_t c = 0; c < span.channels; ++c) buffers[c][i] = out;
  }
  while (next < count) apply_rt(taken_[next++]);
}

}  // namespace tessaphon::dsp

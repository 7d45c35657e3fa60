#include "subtractive_synth.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "poly_blep.hpp"

namespace tessaphon::dsp {
namespace {

enum SynthParam : std::size_t {
  kOsc1Wave,
  kOsc2Wave,
  kOsc2Semitones,
  kOsc2Detune,
  kOscMix,
  kCutoff,
  kResonance,
  kFilterEnvAmount,
  kAmpAttack,
  kAmpDecay,
  kAmpSustain,
  kAmpRelease,
  kFilterAttack,
  kFilterDecay,
  kFilterSustain,
  kFilterRelease,
  kGlide,
  kVelocity,
  kLevel,
};

enum class Wave { Saw, Square, Sine, Triangle };

EnvelopeRates envelope_rates(float attack_ms, float decay_ms, float sustain_percent,
                             float release_ms, float rate) {
  EnvelopeRates r;
  const double a = static_cast<double>(attack_ms) * 0.001 * rate;
  const double d = static_cast<double>(decay_ms) * 0.001 * rate;
  const double s = static_cast<double>(release_ms) * 0.001 * rate;
  r.attack_step = std::isfinite(a) ? static_cast<float>(1.0 / std::max(a, 1.0)) : 1.0f;
  r.decay_coeff =
      std::isfinite(d) ? static_cast<float>(std::exp(-6.9077554 / std::max(d, 1.0))) : 0.001f;
  r.release_coeff =
      std::isfinite(s) ? static_cast<float>(std::exp(-6.9077554 / std::max(s, 1.0))) : 0.001f;
  const float sustain = sustain_percent / 100.0f;
  r.sustain = sustain > 0.0f ? std::min(sustain, 1.0f) : 0.0f;
  return r;
}

// One envelope step; a release that falls below 1e-5 ends the envelope.
void envelope_step(float& level, std::uint8_t& stage, const EnvelopeRates& r) {
  switch (stage) {
    case 1:
      level += r.attack_step;
      if (level >= 1.0f) {
        level = 1.0f;
        stage = 2;
      }
      break;
    case 2:
      level = (level - r.sustain) * r.decay_coeff + r.sustain;
      if (std::abs(level - r.sustain) < 0.0001f) stage = 3;
      break;
    case 3:
      level = r.sustain;
      break;
    case 4:
      level *= r.release_coeff;
      if (level < 0.00001f) {
        level = 0.0f;
        stage = 0;
      }
      break;
    default:
      break;
  }
}

Wave wave_of(float value) {
  if (!(value > 0.0f) || !std::isfinite(value)) return Wave::Saw;
  const float index = std::round(value);
  if (index > 3.0f) return Wave::Saw;
  return static_cast<Wave>(static_cast<int>(index));
}

float oscillator(Wave wave, float t, float dt) {
  switch (wave) {
    case Wave::Sine:
      return std::sin(2.0f * std::numbers::pi_v<float> * t);
    case Wave::Square:
      return (t < 0.5f ? 1.0f : -1.0f) + poly_blep(t, dt) - poly_blep(wrapped_phase(t + 0.5f), dt);
    case Wave::Triangle:
      return 1.0f - 4.0f * std::abs(wrapped_phase(t + 0.25f) - 0.5f);
    case Wave::Saw:
      break;
  }
  return 2.0f * t - 1.0f - poly_blep(t, dt);
}

float increment(float hz_over_rate) {
  if (!is_finite(hz_over_rate)) return 0.0f;
  return std::clamp(hz_over_rate, 0.0f, 0.49f);
}

void advance(float& phase, float dt) {
  phase += dt;
  if (phase >= 1.0f) phase -= 1.0f;
}

void enter_release(SynthVoice& v) {
  if (v.amp_stage != 0) v.amp_stage = 4;
  if (v.filter_env_stage != 0) v.filter_env_stage = 4;
}

}  // namespace

SubtractiveSynthPlugin::SubtractiveSynthPlugin()
    : StoredParamPlugin(descriptor_of(Builtin::SubtractiveSynth)) {
  recompute();
  snap(level_);
  snap(cutoff_);
}

void SubtractiveSynthPlugin::recompute() {
  amp_rates_ = envelope_rates(value(kAmpAttack), value(kAmpDecay), value(kAmpSustain),
                              value(kAmpRelease), rate_);
  filter_rates_ = envelope_rates(value(kFilterAttack), value(kFilterDecay), value(kFilterSustain),
                                 value(kFilterRelease), rate_);
  const float glide = value(kGlide);
  glide_coeff_ = 0.0f;
  if (glide >= 0.5f) {
    const double t = static_cast<double>(rate_) * (glide / 3.0) * 0.001;
    if (std::isfinite(t) && t >= 0.001) glide_coeff_ = static_cast<float>(std::exp(-1.0 / t));
  }
  set_target_if_finite(level_, db_to_gain(value(kLevel)));
  set_target_if_finite(cutoff_, value(kCutoff));
}

void SubtractiveSynthPlugin::prepare(std::size_t, std::size_t channels, float rate) {
  rate_ = sanitize_rate(rate);
  channel_count_ = kept_channels(channels);
  const float coeff = time_constant_coeff(0.02f, rate_);
  level_.coeff = coeff;
  cutoff_.coeff = coeff;
  recompute();
  reset();
}

void SubtractiveSynthPlugin::reset() {
  voices_.fill(SynthVoice{});
  events_.clear();
  note_played_ = false;
  snap(level_);
  snap(cutoff_);
  pedal_down_ = false;
  bend_ratio_ = 1.0f;
}

std::size_t SubtractiveSynthPlugin::tail() const {
  return whole_samples(static_cast<double>(value(kAmpRelease)) * rate_ / 1000.0);
}

void SubtractiveSynthPlugin::note_on(std::size_t offset, std::uint8_t note, std::uint8_t velocity) {
  // A zero velocity ends the note; queued as a note-off it is protected in a full queue.
  SynthEvent event{velocity == 0 ? SynthEvent::kNoteOff : SynthEvent::kNoteOn, note, velocity, 1.0f,
                   offset};
  push_synth_event(events_, event);
}

void SubtractiveSynthPlugin::note_off(std::size_t offset, std::uint8_t note) {
  push_synth_event(events_, SynthEvent{SynthEvent::kNoteOff, note, 0, 1.0f, offset});
}

void SubtractiveSynthPlugin::midi_message(std::size_t offset, std::uint32_t message) {
  const std::uint8_t status = message & 0xFF;
  const std::uint8_t data1 = (message >> 8) & 0xFF;
  const std::uint8_t data2 = (message >> 16) & 0xFF;
  if ((status >> 4) == 0xE) {
    const float bend =
        ((static_cast<float>(data2) * 128.0f + static_cast<float>(data1)) - 8192.0f) / 8192.0f;
    push_synth_event(
        events_, SynthEvent{SynthEvent::kPitchBend, 0, 0, std::exp2(bend * 2.0f / 12.0f), offset});
  } else if ((status >> 4) == 0xB) {
    if (data1 == 64) {
      push_synth_event(
          events_, SynthEvent{SynthEvent::kPedal, static_cast<std::uint8_t>(data2 >= 64 ? 1 : 0), 0,
                              1.0f, offset});
    } else if (data1 == 120 || data1 == 123) {
      push_synth_event(events_, SynthEvent{SynthEvent::kAllNotesOff, 0, 0, 1.0f, offset});
    } else if (data1 == 121) {
      push_synth_event(events_, SynthEvent{SynthEvent::kResetControllers, 0, 0, 1.0f, offset});
    }
  }
}

void SubtractiveSynthPlugin::all_notes_off() {
  push_synth_event(events_, SynthEvent{SynthEvent::kAllNotesOff, 0, 0, 1.0f, 0});
}

void SubtractiveSynthPlugin::note_on_rt(std::uint8_t note, std::uint8_t velocity) {
  const std::uint8_t n = std::min<std::uint8_t>(note, 127);
  const float f = 440.0f * std::exp2((static_cast<float>(n) - 69.0f) / 12.0f);
  std::size_t chosen = kVoices;
  for (std::size_t i = 0; i < kVoices && chosen == kVoices; ++i)
    if (voices_[i].amp_stage != 0 && voices_[i].note == n) chosen = i;
  for (std::size_t i = 0; i < kVoices && chosen == kVoices; ++i)
    if (voices_[i].amp_stage == 0) chosen = i;
  if (chosen == kVoices) {
    // A released key goes before a held one, a quieter voice before a louder one.
    chosen = 0;
    for (std::size_t i = 1; i < kVoices; ++i) {
      const SynthVoice& cur = voices_[chosen];
      const SynthVoice& cand = voices_[i];
      if (cand.key_held < cur.key_held ||
          (cand.key_held == cur.key_held && cand.amp_level < cur.amp_level))
        chosen = i;
    }
  }
  SynthVoice& v = voices_[chosen];
  const float s = value(kVelocity) / 100.0f;
  v.velocity_gain =
      s * static_cast<float>(std::min<std::uint8_t>(velocity, 127)) / 127.0f + (1.0f - s);
  v.target_hz = f;
  if (v.amp_stage != 0) {
    if (glide_coeff_ <= 0.0f) v.current_hz = f;
  } else {
    v.current_hz = glide_coeff_ > 0.0f && note_played_ ? last_note_hz_ : f;
    v.osc1_phase = 0.0f;
    v.osc2_phase = 0.37f;
    v.filter_s1 = 0.0f;
    v.filter_s2 = 0.0f;
  }
  v.note = n;
  v.amp_stage = 1;
  v.filter_env_stage = 1;
  v.key_held = true;
  v.sustained = false;
  note_played_ = true;
  last_note_hz_ = f;
}

void SubtractiveSynthPlugin::note_off_rt(std::uint8_t note) {
  for (SynthVoice& v : voices_) {
    if (v.note != note || !v.key_held || v.amp_stage == 0) continue;
    v.key_held = false;
    if (pedal_down_)
      v.sustained = true;
    else
      enter_release(v);
  }
}

void SubtractiveSynthPlugin::release_sustained_rt() {
  for (SynthVoice& v : voices_) {
    if (!v.sustained) continue;
    v.sustained = false;
    enter_release(v);
  }
}

void SubtractiveSynthPlugin::apply_rt(const SynthEvent& event) {
  switch (event.kind) {
    case SynthEvent::kNoteOn:
      if (event.data2 == 0)
        note_off_rt(std::min<std::uint8_t>(event.data1, 127));
      else
        note_on_rt(event.data1, event.data2);
      break;
    case SynthEvent::kNoteOff:
      note_off_rt(std::min<std::uint8_t>(event.data1, 127));
      break;
    case SynthEvent::kAllNotesOff:
      for (SynthVoice& v : voices_) {
        v.key_held = false;
        v.sustained = false;
        enter_release(v);
      }
      break;
    case SynthEvent::kPedal:
      pedal_down_ = event.data1 != 0;
      if (!pedal_down_) release_sustained_rt();
      break;
    case SynthEvent::kPitchBend:
      bend_ratio_ = event.bend_ratio;
      break;
    case SynthEvent::kResetControllers:
      pedal_down_ = false;
      release_sustained_rt();
      bend_ratio_ = 1.0f;
      break;
    default:
      break;
  }
}

float SubtractiveSynthPlugin::render_rt() {
  const Wave wave1 = wave_of(value(kOsc1Wave));
  const Wave wave2 = wave_of(value(kOsc2Wave));
  const float osc2_ratio = std::exp2((value(kOsc2Semitones) + value(kOsc2Detune) / 100.0f) / 12.0f);
  const float mix = value(kOscMix) / 100.0f;
  const float damping = 2.0f - 1.95f * value(kResonance) / 100.0f;
  const float depth = value(kFilterEnvAmount) / 100.0f * 6.0f;
  smoother_step_rt(cutoff_);
  const float max_cutoff = 0.45f * rate_;
  float sum = 0.0f;
  for (SynthVoice& v : voices_) {
    if (v.amp_stage == 0) continue;
    v.current_hz = glide_coeff_ > 0.0f ? v.target_hz + glide_coeff_ * (v.current_hz - v.target_hz)
                                       : v.target_hz;
    envelope_step(v.amp_level, v.amp_stage, amp_rates_);
    envelope_step(v.filter_env_level, v.filter_env_stage, filter_rates_);
    const float filter_env = v.filter_env_stage == 0 ? 0.0f : v.filter_env_level;

    const float dt1 = increment(v.current_hz * bend_ratio_ / rate_);
    const float dt2 = increment(v.current_hz * bend_ratio_ * osc2_ratio / rate_);
    const float o1 = oscillator(wave1, v.osc1_phase, dt1);
    const float o2 = oscillator(wave2, v.osc2_phase, dt2);
    advance(v.osc1_phase, dt1);
    advance(v.osc2_phase, dt2);
    const float x = o2 * mix + o1 * (1.0f - mix);

    const float fc = std::clamp(std::exp2(filter_env * depth) * cutoff_.current, 20.0f, max_cutoff);
    const float g = std::tan(std::numbers::pi_v<float> * fc / rate_);
    const float a1 = 1.0f / (1.0f + g * (g + damping));
    const float a2 = g * a1;
    const float a3 = g * a2;
    const float d = x - v.filter_s2;
    const float b = a1 * v.filter_s1 + a2 * d;
    const float lp = v.filter_s2 + a2 * v.filter_s1 + a3 * d;
    v.filter_s1 = flush(2.0f * b - v.filter_s1);
    v.filter_s2 = flush(2.0f * lp - v.filter_s2);
    if (!is_finite(lp)) {
      v.filter_s1 = 0.0f;
      v.filter_s2 = 0.0f;
      continue;
    }
    sum += v.amp_level * lp * v.velocity_gain;
  }
  smoother_step_rt(level_);
  return sum * 0.3f * level_.current;
}

void SubtractiveSynthPlugin::process(ChannelBuffers buffers, std::size_t frames) {
  const ProcessSpan span = process_span_rt(buffers, channel_count_, frames);
  const std::size_t count = take_events_rt(events_, taken_);
  std::size_t next = 0;
  for (std::size_t i = 0; i < span.frames; ++i) {
    apply_due_events_rt(taken_, count, next, i, span.frames,
                        [this](const SynthEvent& e) { apply_rt(e); });
    const float out = render_rt();
    for (std::size_t c = 0; c < span.channels; ++c) buffers[c][i] = out;
  }
  while (next < count) apply_rt(taken_[next++]);
}

}  // namespace tessaphon::dsp

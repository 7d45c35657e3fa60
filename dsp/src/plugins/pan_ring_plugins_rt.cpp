#include <algorithm>
#include <cmath>
#include <numbers>

#include "delay_read.hpp"
#include "pan_ring_plugins.hpp"

namespace tessaphon::dsp {
namespace {

enum PanParam : std::size_t {
  kOutput, kWidth, kManual, kSource, kPath, kRate, kWaveform, kTrigger, kRetrigger, kLinkTempo, kDuration,
  kThreshold, kAttack, kRelease
};
enum RingParam : std::size_t { kEffect, kFrequency, kResonance, kModSource, kModRate, kModDepth, kRingMix };

constexpr std::size_t kTriggerFree = 0, kTriggerSingle = 1, kTriggerBeatClock = 2, kTriggerEnvelope = 3, kTriggerManual = 4;

float input_of(float x) { return is_finite(x) ? x : 0.0f; }
double frac(double v) { return v - std::floor(v); }

}  // namespace

void AutoPanPlugin::restart_cycle_rt() {
  phase_ = 0.0;
  stopped_ = trigger_ == kTriggerEnvelope || trigger_ == kTriggerManual;
  armed_ = true;
  below_counter_ = 0;
}

void AutoPanPlugin::apply_params_rt() {
  set_target_if_finite(output_, db_to_gain(value(kOutput)));
  set_target_if_finite(width_, value(kWidth) / 100.0f);
  set_target_if_finite(manual_, value(kManual) / 100.0f);
  const std::size_t t = choice_index(kTrigger);
  if (t != trigger_) {
    trigger_ = t;
    restart_cycle_rt();
  }
  const bool retrigger = toggle_on(kRetrigger);
  if (retrigger != retrigger_last_) {
    retrigger_last_ = retrigger;  // either edge starts a cycle
    if (trigger_ == kTriggerManual) {
      phase_ = 0.0;
      stopped_ = false;
    }
  }
}

void AutoPanPlugin::reset() {
  restart_cycle_rt();
  envelope_ = 0.0f;
  for (ParamSmoother* s : {&output_, &width_, &manual_}) snap(*s);
  pan_jump_ = true;
}

void AutoPanPlugin::set_transport(const std::optional<TransportInfo>& transport) {
  if (!transport) return;  // keeps what it was given last
  transport_ = *transport;
  has_transport_ = true;
  samples_since_transport_ = 0;
  if (transport_.playing && !playing_last_ && trigger_ == kTriggerSingle) {
    phase_ = 0.0;
    stopped_ = false;
    armed_ = true;
    below_counter_ = 0;
  }
  playing_last_ = transport_.playing;
}

float AutoPanPlugin::shape_rt(double phase) const {
  const float p = static_cast<float>(std::min(std::max(phase, 0.0), 1.0));
  const auto triangle = [](float q) { return q < 0.5f ? 4.0f * q - 1.0f : 3.0f - 4.0f * q; };
  switch (choice_index(kWaveform)) {
    case 1: return triangle(p);
    case 2: return p < 0.5f ? -1.0f : 1.0f;
    case 3: return 2.0f * p - 1.0f;
    case 4: return 1.0f - 2.0f * p;
    case 5: return 2.0f * std::sin(std::numbers::pi_v<float> * p) - 1.0f;
    case 6: {
      const float k = std::min(std::max(std::floor((triangle(p) + 1.0f) * 2.0f), 0.0f), 3.0f);
      return 2.0f * k / 3.0f - 1.0f;
    }
    default: return -std::cos(2.0f * std::numbers::pi_v<float> * p);
  }
}

void AutoPanPlugin::process(ChannelBuffers buffers, std::size_t frames) {
  const ProcessSpan span = process_span_rt(buffers, channels_, frames);
  const double tempo = transport_.tempo;
  const bool tempo_ok = has_transport_ && tempo > 0.0 && std::isfinite(tempo);
  const double bpm = toggle_on(kLinkTempo) && tempo_ok ? tempo : double{value(kRate)};
  double bar_beats = 4.0;
  if (transport_.time_signature_numerator != 0 && transport_.time_signature_denominator != 0)
    bar_beats = std::clamp(transport_.time_signature_numerator * 4.0 / transport_.time_signature_denominator, 0.25, 64.0);
  const std::size_t duration = choice_index(kDuration);
  const double lengths[] = {0.25, 0.5, 1.0, 2.0, bar_beats, 2.0 * bar_beats, 4.0 * bar_beats};
  const double cycle = duration < 7 ? lengths[duration] : bar_beats;
  double inc = bpm / 60.0 / cycle / rate_;
  inc = std::isfinite(inc) ? std::clamp(inc, 0.0, 0.5) : 0.0;
  const bool from_envelope = choice_index(kSource) == 1;
  const float path = choice_index(kPath) == 1 ? -1.0f : 1.0f;
  const float threshold_db = value(kThreshold);
  const float threshold = threshold_db <= -144.0f ? 0.0f : std::pow(10.0f, threshold_db / 20.0f);
  const float attack = time_constant_coeff(value(kAttack) * 0.001f, rate_);
  const float release = time_constant_coeff(value(kRelease) * 0.001f, rate_);
  const auto hold = static_cast<std::uint64_t>(std::max(0.0, std::floor(double{value(kRelease)} * 0.001 * rate_)));

  for (std::size_t j = 0; j < span.frames; ++j) {
    const float left = span.channels > 0 ? input_of(buffers[0][j]) : 0.0f;
    const float right = span.channels > 1 ? input_of(buffers[1][j]) : left;
    const float peak = std::max(std::fabs(left), std::fabs(right));
    envelope_ = (envelope_ - peak) * (envelope_ < peak ? attack : release) + peak;
    if (envelope_ < 1e-12f) envelope_ = 0.0f;

    double shape_phase = phase_;
    bool running = true;
    if (trigger_ == kTriggerEnvelope) {
      if (armed_ && envelope_ >= threshold) {
        stopped_ = false;
        armed_ = false;
        phase_ = 0.0;
        below_counter_ = 0;
      } else if (!armed_) {
        if (envelope_ >= threshold) {
          below_counter_ = 0;
        } else {
          if (below_counter_ != UINT64_MAX) ++below_counter_;
          armed_ = below_counter_ >= hold;
        }
      }
      shape_phase = phase_;
    } else if (trigger_ == kTriggerBeatClock && transport_.playing && tempo_ok && std::isfinite(transport_.position_beats)) {
      const double beats =
          transport_.position_beats + static_cast<double>(samples_since_transport_ + j) * tempo / 60.0 / rate_;
      double cycles;
      if (duration >= 4 && duration <= 6) {
        const std::int64_t bars = duration == 4 ? 1 : duration == 5 ? 2 : 4;
        std::int64_t bar = transport_.bar_number % bars;
        if (bar < 0) bar += bars;
        const double into = std::isfinite(transport_.bar_start_beats) ? beats - transport_.bar_start_beats : beats;
        cycles = (static_cast<double>(bar) + into / bar_beats) / static_cast<double>(bars);
      } else {
        cycles = beats / cycle;
      }
      shape_phase = frac(frac(cycles) * bpm / tempo);
      running = false;
    }
    if (running) {
      shape_phase = phase_;
      if (!stopped_) {
        phase_ += inc;
        if (phase_ >= 1.0) {
          if (trigger_ == kTriggerFree || trigger_ == kTriggerBeatClock) {
            phase_ -= 1.0;
          } else {
            phase_ = 1.0;
            stopped_ = true;
          }
        }
      }
    }

    float m;
    if (from_envelope) {
      float level = 20.0f * std::log10(envelope_);
      if (std::isnan(level)) level = -144.0f;
      level = std::max(level, -144.0f);
      m = 2.0f * std::clamp(1.0f - level / threshold_db, 0.0f, 1.0f) - 1.0f;
    } else {
      m = shape_rt(shape_phase);
    }
    smoother_step_rt(width_);
    smoother_step_rt(manual_);
    set_target_if_finite(pan_, m * path * width_.current + (1.0f - width_.current) * manual_.current);
    if (pan_jump_) {
      pan_jump_ = false;
      snap(pan_);
    } else {
      smoother_step_rt(pan_);
    }
    smoother_step_rt(output_);
    const float gain = output_.current;
    if (span.channels >= 2) {
      const float angle = (std::clamp(pan_.current, -1.0f, 1.0f) + 1.0f) * std::numbers::pi_v<float> / 4.0f;
      buffers[0][j] = left * std::max(0.0f, std::cos(angle)) * std::numbers::sqrt2_v<float> * gain;
      buffers[1][j] = right * std::max(0.0f, std::sin(angle)) * std::numbers::sqrt2_v<float> * gain;
      for (std::size_t c = 2; c < span.channels; ++c) buffers[c][j] = input_of(buffers[c][j]) * gain;
    } else if (span.channels == 1) {
      buffers[0][j] = left * gain;
    }
  }
  samples_since_transport_ += span.frames;
}

void RingModPlugin::update_targets_rt() {
  set_target_if_finite(frequency_, value(kFrequency));
  set_target_if_finite(resonance_, value(kResonance) / 100.0f);
  set_target_if_finite(depth_, value(kModDepth) / 100.0f);
  set_target_if_finite(mix_, value(kRingMix) / 100.0f);
}

void RingModPlugin::reset() {
  for (auto& line : lines_) std::fill(line.buffer.begin(), line.buffer.end(), 0.0f);
  carrier_phase_ = lfo_phase_ = envelope_ = held_ = 0.0f;
  countdown_ = 0;
  noise_ = kSeed;
  effect_ = choice_index(kEffect);
  for (ParamSmoother* s : {&frequency_, &resonance_, &depth_, &mix_}) snap(*s);
}

std::size_t RingModPlugin::tail() const {
  const float effect = value(kEffect);
  if (!(effect > 0.0f) || !std::isnormal(effect)) return 0;
  const std::size_t e = choice_index(kEffect);
  if (e == 1) return whole_samples(std::floor(0.002 * rate_)) + 4;
  if (e == 2 || e == 3) {
    const float lowest = std::max(1.0f, value(kFrequency) * std::exp2(-2.0f * value(kModDepth) / 100.0f));
    return whole_samples(double{repeat_count(value(kResonance)) * rate_ / lowest});
  }
  return 0;
}

void RingModPlugin::process(ChannelBuffers buffers, std::size_t frames) {
  const ProcessSpan span = process_span_rt(buffers, lines_.size(), frames);
  const std::size_t effect = choice_index(kEffect);
  if (effect != effect_) {
    for (auto& line : lines_) std::fill(line.buffer.begin(), line.buffer.end(), 0.0f);
    effect_ = effect;
  }
  const std::size_t source = choice_index(kModSource);
  const float r = value(kModRate);
  const auto hold = static_cast<std::uint64_t>(std::max(1.0f, std::floor(rate_ / std::max(r, 0.05f))));
  const float inc = std::clamp(r / rate_, 0.0f, 0.5f);
  const float per_ms = std::max(0.0f, 0.001f * rate_);
  const float top = 0.45f * rate_;
  for (std::size_t i = 0; i < span.frames; ++i) {
    float peak = 0.0f;
    for (std::size_t c = 0; c < span.channels; ++c) {
      const float x = buffers[c][i];
      if (is_finite(x)) peak = std::max(peak, std::fabs(x));
    }
    envelope_ = flush((envelope_ - peak) * (peak > envelope_ ? attack_ : release_) + peak);
    lfo_phase_ += inc;
    if (lfo_phase_ >= 1.0f) lfo_phase_ -= 1.0f;
    float modulator;
    if (source == 2) {
      if (countdown_ == 0) {
        held_ = uniform_from(xorshift32_rt(noise_));
        countdown_ = hold;
      }
      --countdown_;
      modulator = held_;
    } else if (source == 1) {
      modulator = std::min(envelope_, 1.0f);
    } else {
      modulator = std::sin(2.0f * std::numbers::pi_v<float> * lfo_phase_);
    }
    smoother_step_rt(frequency_);
    smoother_step_rt(depth_);
    float f = frequency_.current * std::exp2(modulator * 2.0f * depth_.current);
    f = is_finite(f) ? std::clamp(f, 1.0f, top) : 1.0f;
    smoother_step_rt(resonance_);
    smoother_step_rt(mix_);
    carrier_phase_ += f / rate_;
    carrier_phase_ -= std::floor(carrier_phase_);
    const float carrier = std::sin(2.0f * std::numbers::pi_v<float> * carrier_phase_);
    for (std::size_t c = 0; c < span.channels; ++c) {
      const float x = input_of(buffers[c][i]);
      DelayLine& line = lines_[c];
      float w;
      if (effect == 1) {
        line.buffer[line.write_pos & line.mask] = x;
        line.write_pos = (line.write_pos + 1) & line.mask;
        w = hermite_rt(line, line.write_pos, clamp_delay(2.0f + (carrier + 1.0f) * per_ms, line));
      } else if (effect == 2 || effect == 3) {
        const float h = hermite_rt(line, line.write_pos, clamp_delay(std::max(2.0f, rate_ / f), line));
        const float v = flush((effect == 2 ? 1.0f : -1.0f) * resonance_.current * h + x);
        line.buffer[line.write_pos & line.mask] = v;
        line.write_pos = (line.write_pos + 1) & line.mask;
        w = (1.0f - resonance_.current) * v;
      } else {
        w = carrier * x;
      }
      buffers[c][i] = w * mix_.current + x * (1.0f - mix_.current);
    }
  }
}

}  // namespace tessaphon::dsp

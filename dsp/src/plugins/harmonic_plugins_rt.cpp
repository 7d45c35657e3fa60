#include <algorithm>
#include <cmath>

#include "harmonic_plugins.hpp"

namespace tessaphon::dsp {
namespace {

float input_of(float x) {
  return is_finite(x) ? x : 0.0f;
}

// A part's gain: -120 dB is its off position.
float part_gain(float db) {
  return std::isnan(db) || db <= -120.0f ? 0.0f : std::pow(10.0f, std::min(db, 200.0f) / 20.0f);
}

struct Character {
  float q;
  int shaper;  // 0 tanh, 1 soft root, 2 offset tanh with DC blocker, 3 hard clip
};

Character character_of(float value) {
  static constexpr Character kCharacters[] = {{0.70710677f, 0}, {0.70710677f, 1}, {2.0f, 0},
                                              {4.0f, 0},        {0.70710677f, 2}, {0.70710677f, 3}};
  if (!(value > 0.0f) || !is_finite(value)) return kCharacters[0];
  const float index = std::round(value);
  return index <= 5.0f ? kCharacters[static_cast<int>(index)] : Character{0.70710677f, 0};
}

struct Range {
  float lower, upper;
};

Range range_of(float value) {
  static constexpr Range kRanges[] = {{120, 180}, {80, 120}, {60, 90}, {40, 60}};
  if (!(value > 0.0f) || !is_finite(value)) return kRanges[0];
  const float index = std::round(value);
  return index < 4.0f ? kRanges[static_cast<int>(index)] : kRanges[2];
}

enum SaturatorParam : std::size_t { kDrive, kBias, kTone, kSatMix, kSatOutput };
enum LofiParam : std::size_t { kBits, kSampleRate, kNoise, kLofiMix };
enum RectifierParam : std::size_t { kMode, kRectMix, kRectOutput };
enum SubParam : std::size_t {
  kInput,
  kRange,
  kLowerGain,
  kUpperGain,
  kDirectGain,
  kLowerSolo,
  kUpperSolo,
  kDirectSolo,
  kSubDrive,
  kCharacter,
  kHpFreq,
  kHpQ,
  kLpFreq,
  kLpQ,
  kSubMix,
  kWetSolo,
  kSubOutput
};

}  // namespace

void SaturatorPlugin::update_targets_rt() {
  set_target_if_finite(drive_, db_to_gain(value(kDrive)));
  set_target_if_finite(output_, db_to_gain(value(kSatOutput)));
  set_target_if_finite(bias_, value(kBias) / 100.0f * 0.5f);
  set_target_if_finite(mix_, value(kSatMix) / 100.0f);
  tone_coeff_ =
      value(kTone) >= 19999.0f ? 0.0f : std::exp(-2.0f * 3.14159265f * value(kTone) / rate_);
}

void SaturatorPlugin::reset() {
  for (auto& c : channels_) c.dc.x1 = c.dc.y1 = c.tone = 0.0f;
  for (ParamSmoother* s : {&drive_, &bias_, &mix_, &output_}) snap(*s);
}

void SaturatorPlugin::process(ChannelBuffers buffers, std::size_t frames) {
  const ProcessSpan span = process_span_rt(buffers, channels_.size(), frames);
  for (std::size_t i = 0; i < span.frames; ++i) {
    for (ParamSmoother* s : {&drive_, &bias_, &mix_, &output_}) smoother_step_rt(*s);
    const float g = drive_.current, b = bias_.current, m = mix_.current, o = output_.current;
    const float t0 = std::tanh(b);
    const float norm = std::max(std::tanh(g + b) - t0, 0.001f);
    for (std::size_t c = 0; c < span.channels; ++c) {
      Channel& ch = channels_[c];
      const float x = input_of(buffers[c][i]);
      float s = (std::tanh(g * x + b) - t0) / norm;
      if (b > 0.0f) s = block_dc_rt(ch.dc, s);
      if (tone_coeff_ > 0.0f) {
        ch.tone = flush((ch.tone - s) * tone_coeff_ + s);
        s = ch.tone;
      }
      buffers[c][i] = (s * m + x * (1.0f - m)) * o;
    }
  }
}

void BitCrusherPlugin::update_targets_rt() {
  set_target_if_finite(mix_, value(kLofiMix) / 100.0f);
  const float amount = value(kNoise) / 100.0f;
  set_target_if_finite(noise_amount_, amount * amount * 0.1f);
}

void BitCrusherPlugin::reset() {
  std::fill(held_.begin(), held_.end(), 0.0f);
  phase_ = 1.0f;
  snap(mix_);
  snap(noise_amount_);
}

void BitCrusherPlugin::process(ChannelBuffers buffers, std::size_t frames) {
  const ProcessSpan span = process_span_rt(buffers, held_.size(), frames);
  const float step = store_.values.empty() ? 2.0f : std::pow(2.0f, 1.0f - value(kBits));
  const float inc = store_.values.size() < 2 ? 0.0f : std::min(value(kSampleRate) / rate_, 1.0f);
  for (std::size_t i = 0; i < span.frames; ++i) {
    smoother_step_rt(mix_);
    smoother_step_rt(noise_amount_);
    const float m = mix_.current, w = noise_amount_.current;
    const float p = phase_ + inc;
    for (std::size_t c = 0; c < span.channels; ++c) {
      const float x = input_of(buffers[c][i]);
      if (p >= 1.0f) {
        const float e = w <= 0.0f ? 0.0f : uniform_from(xorshift32_rt(noise_)) * w;
        held_[c] = std::round((x + e) / step) * step;
      }
      buffers[c][i] = held_[c] * m + x * (1.0f - m);
    }
    phase_ = p >= 1.0f ? p - 1.0f : p;
  }
}

void RectifierPlugin::update_targets_rt() {
  set_target_if_finite(mix_, value(kRectMix) / 100.0f);
  set_target_if_finite(output_, db_to_gain(value(kRectOutput)));
}

void RectifierPlugin::reset() {
  for (auto& dc : channels_) dc.x1 = dc.y1 = 0.0f;
  snap(mix_);
  snap(output_);
}

void RectifierPlugin::process(ChannelBuffers buffers, std::size_t frames) {
  const ProcessSpan span = process_span_rt(buffers, channels_.size(), frames);
  const float mode = value(kMode);
  const bool full = mode > 0.0f && is_finite(mode) && std::round(mode) == 1.0f;
  for (std::size_t i = 0; i < span.frames; ++i) {
    smoother_step_rt(mix_);
    smoother_step_rt(output_);
    const float m = mix_.current, o = output_.current;
    for (std::size_t c = 0; c < span.channels; ++c) {
      const float x = input_of(buffers[c][i]);
      const float y = block_dc_rt(channels_[c], full ? std::fabs(x) : std::max(x, 0.0f));
      buffers[c][i] = (y * m + x * (1.0f - m)) * o;
    }
  }
}

void SubharmonicPlugin::derive_rt() {
  const bool lower_solo = toggle_on(kLowerSolo), upper_solo = toggle_on(kUpperSolo),
             direct_solo = toggle_on(kDirectSolo);
  const bool any_solo = lower_solo || upper_solo || direct_solo;
  set_target_if_finite(lower_, !any_solo || lower_solo ? part_gain(value(kLowerGain)) : 0.0f);
  set_target_if_finite(upper_, !any_solo || upper_solo ? part_gain(value(kUpperGain)) : 0.0f);
  set_target_if_finite(direct_, !any_solo || direct_solo ? part_gain(value(kDirectGain)) : 0.0f);
  set_target_if_finite(input_, db_to_gain(value(kInput)));
  set_target_if_finite(drive_, db_to_gain(value(kSubDrive)));
  set_target_if_finite(output_, db_to_gain(value(kSubOutput)));
  const float mix = value(kSubMix) / 100.0f;
  set_target_if_finite(wet_, std::min(mix * 2.0f, 1.0f));
  set_target_if_finite(
      dry_, any_solo || toggle_on(kWetSolo) ? 0.0f : std::min((1.0f - mix) * 2.0f, 1.0f));
  const float release = 0.05f * rate_;
  peak_coeff_ = is_finite(release) && release >= 0.001f ? std::exp(-1.0f / release) : 0.0f;

  const Range range = range_of(value(kRange));
  const float q = character_of(value(kCharacter)).q;
  const BiquadCoeffs lower_band =
      design_biquad(FilterKind::BandPass, range.lower, 2.0f, 0.0f, rate_);
  const BiquadCoeffs lower_sub =
      design_biquad(FilterKind::LowPass, 0.75f * range.lower, q, 0.0f, rate_);
  const BiquadCoeffs upper_band =
      design_biquad(FilterKind::BandPass, range.upper, 2.0f, 0.0f, rate_);
  const BiquadCoeffs upper_sub =
      design_biquad(FilterKind::LowPass, 0.75f * range.upper, q, 0.0f, rate_);
  const BiquadCoeffs direct =
      design_biquad(FilterKind::LowPass, range.upper, 0.70710677f, 0.0f, rate_);
  const BiquadCoeffs hp =
      design_biquad(FilterKind::HighPass, value(kHpFreq), value(kHpQ), 0.0f, rate_);
  const BiquadCoeffs lp =
      design_biquad(FilterKind::LowPass, value(kLpFreq), value(kLpQ), 0.0f, rate_);
  for (auto& c : channels_) {
    c.lower.band.coeffs = lower_band;
    c.lower.sub_filter.coeffs = lower_sub;
    c.upper.band.coeffs = upper_band;
    c.upper.sub_filter.coeffs = upper_sub;
    c.direct.coeffs = direct;
    c.hp.coeffs = hp;
    c.lp.coeffs = lp;
  }
}

void SubharmonicPlugin::reset() {
  for (auto& c : channels_) {
    for (BiquadSection* s : {&c.lower.band, &c.lower.sub_filter, &c.upper.band, &c.upper.sub_filter,
                             &c.direct, &c.hp, &c.lp})
      s->s1 = s->s2 = 0.0f;
    for (Divider* d : {&c.lower, &c.upper}) {
      d->sign = 1.0f;
      d->peak = 0.0f;
      d->armed = false;
    }
    c.dc.x1 = c.dc.y1 = 0.0f;
  }
  for (ParamSmoother* s : {&input_, &lower_, &upper_, &direct_, &drive_, &dry_, &wet_, &output_})
    snap(*s);
}

std::size_t SubharmonicPlugin::tail() const {
  const float q = std::max({value(kHpQ), value(kLpQ), character_of(value(kCharacter)).q});
  const float f = std::min({value(kHpFreq), value(kLpFreq), 0.75f * range_of(value(kRange)).lower});
  return whole_samples(
      double{std::max(q, 2.0f) * 6.9f / (3.14159265f * std::max(f, 1.0f)) * rate_});
}

// Switches the band signal's polarity once per period, after it has gone under -10 % and then
// over +10 % of its recent peak: a component one octave down.
float SubharmonicPlugin::divide_rt(Divider& d, float j) const {
  const float b = biquad_step_rt(d.band, j);
  const float m = std::fabs(b);
  d.peak = m > d.peak ? m : flush(d.peak * peak_coeff_);
  if (b < -0.1f * d.peak) {
    d.armed = true;
  } else if (b > 0.1f * d.peak && d.armed) {
    d.armed = false;
    d.sign = -d.sign;
  }
  return biquad_step_rt(d.sub_filter, b * d.sign);
}

void SubharmonicPlugin::process(ChannelBuffers buffers, std::size_t frames) {
  const ProcessSpan span = process_span_rt(buffers, channels_.size(), frames);
  const int shaper = character_of(value(kCharacter)).shaper;
  static const float kOffset = std::tanh(0.25f);
  for (std::size_t i = 0; i < span.frames; ++i) {
    for (ParamSmoother* s : {&input_, &lower_, &upper_, &direct_, &drive_, &dry_, &wet_, &output_})
      smoother_step_rt(*s);
    for (std::size_t c = 0; c < span.channels; ++c) {
      Channel& ch = channels_[c];
      const float j = input_of(buffers[c][i]) * input_.current;
      const float d = biquad_step_rt(ch.direct, j);
      const float l = divide_rt(ch.lower, j);
      const float u = divide_rt(ch.upper, j);
      float s = (u * upper_.current + l * lower_.current + d * direct_.current) * drive_.current;
      switch (shaper) {
        case 1:
          s = s / std::sqrt(s * s + 1.0f);
          break;
        case 2:
          s = block_dc_rt(ch.dc, (std::tanh(s + 0.25f) - kOffset) / (1.0f + kOffset));
          break;
        case 3:
          s = std::min(std::max(s, -1.0f), 1.0f);
          break;
        default:
          s = std::tanh(s);
          break;
      }
      const float w = biquad_step_rt(ch.lp, biquad_step_rt(ch.hp, s));
      buffers[c][i] = (w * wet_.current + j * dry_.current) * output_.current;
    }
  }
}

}  // namespace tessaphon::dsp

#include <algorithm>
#include <bit>
#include <cmath>

#include "reverb_plugin.hpp"

namespace tessaphon::dsp {
namespace {

enum ReverbParam : std::size_t { kMix, kPreDelay, kDecay, kSize, kDamping, kDiffusion, kWidth, kLowCut };

float input_of(float x) { return is_finite(x) ? x : 0.0f; }

}  // namespace

void ReverbPlugin::update_params_rt() {
  set_target_if_finite(mix_, value(kMix) / 100.0f);
  set_target_if_finite(predelay_ms_, value(kPreDelay));
  set_target_if_finite(size_, value(kSize) * 1.25f / 100.0f + 0.35f);
  set_target_if_finite(width_, value(kWidth) / 100.0f);
  const BiquadCoeffs lowcut = design_biquad(FilterKind::HighPass, value(kLowCut), 0.70710677f, 0.0f, rate_);
  lowcut_left_.coeffs = lowcut;
  lowcut_right_.coeffs = lowcut;
  damp_coeff_ = std::exp(-6.2831855f * value(kDamping) / rate_);
  update_feedback_gains_rt();
}

void ReverbPlugin::update_feedback_gains_rt() {
  const float decay = std::max(value(kDecay), 0.05f);
  for (std::size_t j = 0; j < 8; ++j)
    feedback_gain_[j] = std::min(std::pow(10.0f, -3.0f * (*times_)[j] * size_.current * 0.001f / decay), 0.9999f);
}

std::size_t ReverbPlugin::tail() const {
  // Missing values count as 0.
  return whole_samples(double{(value(kPreDelay) * 0.001f + value(kDecay) * 1.3f + 0.1f) * rate_});
}

void ReverbPlugin::reset() {
  for (Side* side : {&left_, &right_}) {
    std::fill(side->predelay.buffer.begin(), side->predelay.buffer.end(), 0.0f);
    for (auto& d : side->diffusers) std::fill(d.buffer.begin(), d.buffer.end(), 0.0f);
  }
  for (auto& line : lines_) std::fill(line.buffer.begin(), line.buffer.end(), 0.0f);
  damp_state_.fill(0.0f);
  lowcut_left_.s1 = lowcut_left_.s2 = lowcut_right_.s1 = lowcut_right_.s2 = 0.0f;
  for (ParamSmoother* s : {&mix_, &size_, &predelay_ms_, &width_}) snap(*s);
  update_feedback_gains_rt();
  lfo_phase_ = 0.0f;
}

float ReverbPlugin::side_rt(Side& side, float x, float predelay, float g) {
  DelayLine& ring = side.predelay;
  ring.buffer[ring.write_pos & ring.mask] = x;
  ring.write_pos = (ring.write_pos + 1) & ring.mask;
  float p = x;
  if (predelay >= 1.0f) {
    const float u = std::min(std::max(static_cast<float>(ring.buffer.size()) - 3.0f, 1.0f), predelay);
    const auto k = static_cast<std::uint64_t>(u);
    const float a = ring.buffer[(ring.write_pos - k) & ring.mask];
    const float b = ring.buffer[(ring.write_pos - k - 1) & ring.mask];
    p = a + (b - a) * (u - static_cast<float>(k));
  }
  for (Diffuser& d : side.diffusers) {
    const float v = d.buffer[d.pos];
    const float j = p + g * v;
    d.buffer[d.pos] = flush(j);
    if (++d.pos == d.buffer.size()) d.pos = 0;
    p = v - g * j;
  }
  return p;
}

void ReverbPlugin::process(ChannelBuffers buffers, std::size_t frames) {
  const ProcessSpan span = process_span_rt(buffers, channels_, frames);
  if (span.channels == 0) return;
  const ReverbTimes& t = *times_;
  if (size_.current != size_.target) {
    const float before = size_.current;
    const auto m = static_cast<int>(std::min<std::size_t>(span.frames, 2147483647));
    size_.current = size_.target + (size_.current - size_.target) * std::pow(size_.coeff, m);
    if (std::fabs(size_.current - size_.target) <= (std::fabs(size_.target) + 1.0f) * 1e-6f || size_.current == before)
      size_.current = size_.target;
    update_feedback_gains_rt();
  }
  std::array<float, 8> base{};
  for (std::size_t j = 0; j < 8; ++j) {
    const float b = t[j] * size_.current * 0.001f * rate_;
    base[j] = is_finite(b) && b >= 0.0f ? b : 0.0f;
  }
  float depth = t[12] * 0.001f * rate_;
  depth = is_finite(depth) ? std::max(depth, 0.0f) : 0.0f;
  const float lfo_inc = t[13] / rate_;
  const float g = value(kDiffusion) * 0.7f / 100.0f;

  for (std::size_t i = 0; i < span.frames; ++i) {
    const float x_left = input_of(buffers[0][i]);
    const float x_right = span.channels == 1 ? x_left : input_of(buffers[1][i]);
    smoother_step_rt(predelay_ms_);
    float h = predelay_ms_.current * 0.001f * rate_;
    if (!is_finite(h) || h < 0.0f) h = 0.0f;
    const float d_left = side_rt(left_, x_left, h, g);
    const float d_right = side_rt(right_, x_right, h, g);

    lfo_phase_ += lfo_inc;
    if (lfo_phase_ >= 1.0f) lfo_phase_ -= 1.0f;
    const float s = std::sin(6.2831855f * lfo_phase_);
    const float c = std::cos(6.2831855f * lfo_phase_);
    const float mod[8] = {0.0f, s, 0.0f, c, 0.0f, -s, 0.0f, -c};

    std::array<float, 8> out{};
    std::array<float, 8> y{};
    for (std::size_t j = 0; j < 8; ++j) {
      const DelayLine& line = lines_[j];
      float d = (mod[j] + 1.0f) * depth + base[j];
      d = is_finite(d) ? std::min(std::max(d, 1.0f), std::max(static_cast<float>(line.buffer.size()) - 3.0f, 1.0f)) : 1.0f;
      const auto k = static_cast<std::uint64_t>(d);
      const float a = line.buffer[(line.write_pos - k) & line.mask];
      const float b = line.buffer[(line.write_pos - k - 1) & line.mask];
      out[j] = a + (b - a) * (d - static_cast<float>(k));
      damp_state_[j] = flush((damp_state_[j] - out[j]) * damp_coeff_ + out[j]);
      y[j] = feedback_gain_[j] * damp_state_[j];
    }
    for (std::size_t j = 0; j < 8; ++j) {
      float sum = 0.0f;
      for (std::size_t m = 0; m < 8; ++m) sum += (std::popcount(j & m) % 2 == 0) ? y[m] : -y[m];
      DelayLine& line = lines_[j];
      line.buffer[line.write_pos & line.mask] = flush(0.5f * (j % 2 == 0 ? d_left : d_right) + 0.35355338f * sum);
      line.write_pos = (line.write_pos + 1) & line.mask;
    }
    const float wet_left = biquad_step_rt(lowcut_left_, 0.4f * (out[0] - out[2] + out[4] - out[6]));
    const float wet_right = biquad_step_rt(lowcut_right_, 0.4f * (out[1] - out[3] + out[5] - out[7]));
    smoother_step_rt(width_);
    smoother_step_rt(mix_);
    const float mid = (wet_left + wet_right) * 0.5f;
    const float side = (wet_left - wet_right) * 0.5f * width_.current;
    const float mix = mix_.current;
    if (span.channels == 1) {
      buffers[0][i] = (1.0f - mix) * x_left + mix * mid;
      continue;
    }
    for (std::size_t ch = 0; ch < span.channels; ++ch) {
      const float dry = input_of(buffers[ch][i]);
      buffers[ch][i] = (ch % 2 == 0 ? mid + side : mid - side) * mix + dry * (1.0f - mix);
    }
  }
}

}  // namespace tessaphon::dsp

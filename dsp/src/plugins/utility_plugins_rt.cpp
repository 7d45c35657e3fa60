#include <cmath>
#include <numbers>

#include "poly_blep.hpp"
#include "utility_plugins.hpp"

namespace tessaphon::dsp {

float GainPlugin::target() const {
  const float level = utility_level(value(0));
  return trim_ && toggle_on(1) ? -level : level;
}

void GainPlugin::params_changed(std::size_t) {
  set_target_if_finite(gain_, target());
}

void GainPlugin::reset() {
  snap(gain_);
}

void GainPlugin::process(ChannelBuffers buffers, std::size_t frames) {
  const ProcessSpan span = process_span_rt(buffers, channels_, frames);
  if (gain_.current != gain_.target) {
    for (std::size_t i = 0; i < span.frames; ++i) {
      smoother_step_rt(gain_);
      for (std::size_t c = 0; c < span.channels; ++c) buffers[c][i] *= gain_.current;
    }
    return;
  }
  if (gain_.target == 1.0f) return;
  for (std::size_t c = 0; c < span.channels; ++c)
    for (std::size_t i = 0; i < span.frames; ++i) buffers[c][i] *= gain_.target;
}

void InvertPlugin::process(ChannelBuffers buffers, std::size_t frames) {
  const ProcessSpan span = process_span_rt(buffers, channels_, frames);
  for (std::size_t c = 0; c < span.channels; ++c)
    for (std::size_t i = 0; i < span.frames; ++i)
      buffers[c][i] = -buffers[c][i];  // flips the sign bit only
}

void DcOffsetRemovalPlugin::params_changed(std::size_t) {
  const float r = pole();
  for (auto& channel : channels_) channel.r = r;
}

void DcOffsetRemovalPlugin::reset() {
  for (auto& channel : channels_) channel.x1 = channel.y1 = 0.0f;
}

void DcOffsetRemovalPlugin::process(ChannelBuffers buffers, std::size_t frames) {
  const ProcessSpan span = process_span_rt(buffers, channels_.size(), frames);
  for (std::size_t c = 0; c < span.channels; ++c) {
    DcBlocker& b = channels_[c];
    float* samples = buffers[c].data();
    for (std::size_t i = 0; i < span.frames; ++i)
      samples[i] = block_dc_rt(b, is_finite(samples[i]) ? samples[i] : 0.0f);
  }
}

void DitherPlugin::reset() {
  for (float& error : errors_) error = 0.0f;
}

void DitherPlugin::process(ChannelBuffers buffers, std::size_t frames) {
  static constexpr int kBits[] = {16, 20, 24};
  const std::size_t choice = choice_index(0);
  const int bits = choice < 3 ? kBits[choice] : 16;
  const float q = std::ldexp(1.0f, 1 - bits);
  const bool shaping = toggle_on(1);
  const ProcessSpan span = process_span_rt(buffers, errors_.size(), frames);
  for (std::size_t c = 0; c < span.channels; ++c) {
    float& error = errors_[c];
    float* samples = buffers[c].data();
    for (std::size_t i = 0; i < span.frames; ++i) {
      const float x = samples[i];
      if (x == 0.0f || !is_finite(x)) {
        samples[i] = 0.0f;
        error = 0.0f;
        continue;
      }
      const float v = shaping ? x - error : x;
      const float r1 = uniform_from(xorshift32_rt(noise_));
      const float r2 = uniform_from(xorshift32_rt(noise_));
      const float d = (r1 + r2) / 2.0f;
      const float y = std::round((v + d * q) / q) * q;
      error = y - v;
      samples[i] = std::min(1.0f - q, std::max(-1.0f, y));
    }
  }
}

void SignalGeneratorPlugin::params_changed(std::size_t) {
  set_target_if_finite(level_, utility_level(value(2)));
  set_target_if_finite(freq_, value(1));
}

void SignalGeneratorPlugin::reset() {
  phase_ = 0.0f;
  pink_.fill(0.0f);
  snap(level_);
  snap(freq_);
}

void SignalGeneratorPlugin::process(ChannelBuffers buffers, std::size_t frames) {
  const ProcessSpan span = process_span_rt(buffers, channels_, frames);
  std::size_t wave = choice_index(0);
  if (wave > 5) wave = 0;
  const bool noise = wave == 4 || wave == 5;
  auto& b = pink_;
  for (std::size_t i = 0; i < span.frames; ++i) {
    smoother_step_rt(level_);
    smoother_step_rt(freq_);
    float inc = freq_.current / rate_;
    inc = is_finite(inc) ? std::min(std::max(inc, 0.0f), 0.49f) : 0.0f;
    std::uint32_t next = noise_;
    xorshift32_rt(next);
    if (noise) noise_ = next;
    float v = 0.0f;
    switch (wave) {
      case 1:
        v = phase_ < 0.5f ? 1.0f : -1.0f;
        if (inc > 0.0f) v += poly_blep(phase_, inc) - poly_blep(wrapped_phase(phase_ + 0.5f), inc);
        break;
      case 2:
        v = 2.0f * phase_ - 1.0f;
        if (inc > 0.0f) v -= poly_blep(phase_, inc);
        break;
      case 3:
        v = 1.0f - 4.0f * std::fabs(wrapped_phase(phase_ + 0.25f) - 0.5f);
        break;
      case 4:
        v = uniform_from(next);
        break;
      case 5: {
        const float w = uniform_from(next);
        b[0] = 0.99886f * b[0] + 0.0555179f * w;
        b[1] = 0.99332f * b[1] + 0.0750759f * w;
        b[2] = 0.969f * b[2] + 0.153852f * w;
        b[3] = 0.8665f * b[3] + 0.3104856f * w;
        b[4] = 0.55f * b[4] + 0.5329522f * w;
        b[5] = -0.7616f * b[5] - 0.016898f * w;
        v = std::min(
            1.0f, std::max(-1.0f,
                           (b[0] + b[1] + b[2] + b[3] + b[4] + b[5] + b[6] + 0.5362f * w) * 0.11f));
        b[6] = 0.115926f * w;
        break;
      }
      default:
        v = std::sin(2.0f * std::numbers::pi_v<float> * phase_);
        break;
    }
    phase_ += inc;
    if (phase_ >= 1.0f) phase_ -= 1.0f;
    const float out = v * level_.current;
    for (std::size_t c = 0; c < span.channels; ++c) buffers[c][i] = out;
  }
}

}  // namespace tessaphon::dsp

#include <algorithm>
#include <cmath>
#include <numbers>

#include "delay_read.hpp"
#include "modulation_plugins.hpp"

namespace tessaphon::dsp {
namespace {

enum ChorusParam : std::size_t { kRate, kDepth, kDelay, kFeedback, kMix, kSpread };
enum ModDelayParam : std::size_t { kTime, kMdFeedback, kMdMix, kModRate, kModDepth, kLpf };
enum PhaserParam : std::size_t { kPhRate, kPhDepth, kStages, kPhFeedback, kCenter, kPhMix };

constexpr float kTwoPi = 2.0f * std::numbers::pi_v<float>;

float input_of(float x) { return is_finite(x) ? x : 0.0f; }

float lfo_increment(float rate_hz, float sample_rate) {
  const float inc = rate_hz / sample_rate;
  return is_finite(inc) ? std::min(std::max(inc, 0.0f), 0.5f) : 0.0f;
}

float advance(float& phase, float inc) {
  phase += inc;
  if (phase >= 1.0f) phase -= 1.0f;
  return phase;
}

float lfo(float phase, float offset) {
  float p = phase + offset;
  p -= std::floor(p);
  return std::sin(kTwoPi * p);
}

}  // namespace

void ChorusFlangerPlugin::update_targets_rt() {
  set_target_if_finite(delay_ms_, value(kDelay));
  set_target_if_finite(depth_, value(kDepth) / 100.0f);
  set_target_if_finite(feedback_, value(kFeedback) / 100.0f);
  set_target_if_finite(mix_, value(kMix) / 100.0f);
}

void ChorusFlangerPlugin::reset() {
  for (auto& line : lines_) std::fill(line.buffer.begin(), line.buffer.end(), 0.0f);
  std::fill(feedback_samples_.begin(), feedback_samples_.end(), 0.0f);
  phase_ = 0.0f;
  for (ParamSmoother* s : {&delay_ms_, &depth_, &feedback_, &mix_}) snap(*s);
}

std::size_t ChorusFlangerPlugin::tail() const {
  const float a = flanger_ ? value(kDelay) : value(kDepth) / 100.0f * 6.0f + value(kDelay);
  return whole_samples(double{std::max(a * repeat_count(value(kFeedback)), 200.0f) * 0.001f * rate_});
}

void ChorusFlangerPlugin::process(ChannelBuffers buffers, std::size_t frames) {
  const ProcessSpan span = process_span_rt(buffers, lines_.size(), frames);
  const float inc = lfo_increment(value(kRate), rate_);
  const float odd_offset = flanger_ ? 0.25f : (store_.values.size() > kSpread ? value(kSpread) / 100.0f * 0.25f : 0.0f);
  for (std::size_t i = 0; i < span.frames; ++i) {
    for (ParamSmoother* s : {&delay_ms_, &depth_, &feedback_, &mix_}) smoother_step_rt(*s);
    const float phase = advance(phase_, inc);
    for (std::size_t c = 0; c < span.channels; ++c) {
      const float x = input_of(buffers[c][i]);
      const float s = lfo(phase, c % 2 ? odd_offset : 0.0f);
      const float t = flanger_ ? std::max(0.05f, (1.0f - (1.0f - s) * depth_.current / 2.0f) * delay_ms_.current)
                               : (s + 1.0f) * depth_.current * 3.0f + delay_ms_.current;
      DelayLine& line = lines_[c];
      line.buffer[line.write_pos & line.mask] = flush(feedback_samples_[c] * feedback_.current + x);
      line.write_pos = (line.write_pos + 1) & line.mask;
      const float w = hermite_rt(line, line.write_pos, clamp_delay(t * 0.001f * rate_, line));
      feedback_samples_[c] = flush(w);
      buffers[c][i] = x * (1.0f - mix_.current) + mix_.current * w;
    }
  }
}

void ModDelayPlugin::update_targets_rt() {
  set_target_if_finite(time_ms_, value(kTime));
  set_target_if_finite(feedback_, value(kMdFeedback) / 100.0f);
  set_target_if_finite(mix_, value(kMdMix) / 100.0f);
  set_target_if_finite(depth_ms_, value(kModDepth) / 100.0f * 5.0f);
  lowpass_coeff_ = std::exp(-kTwoPi * value(kLpf) / rate_);
}

void ModDelayPlugin::reset() {
  for (auto& line : lines_) std::fill(line.buffer.begin(), line.buffer.end(), 0.0f);
  std::fill(lowpass_.begin(), lowpass_.end(), 0.0f);
  phase_ = 0.0f;
  for (ParamSmoother* s : {&time_ms_, &feedback_, &mix_, &depth_ms_}) snap(*s);
}

std::size_t ModDelayPlugin::tail() const {
  return whole_samples(double{repeat_count(value(kMdFeedback)) * value(kTime) * 0.001f * rate_});
}

void ModDelayPlugin::process(ChannelBuffers buffers, std::size_t frames) {
  const ProcessSpan span = process_span_rt(buffers, lines_.size(), frames);
  const float inc = lfo_increment(value(kModRate), rate_);
  const float a = lowpass_coeff_;
  for (std::size_t i = 0; i < span.frames; ++i) {
    for (ParamSmoother* s : {&time_ms_, &feedback_, &mix_, &depth_ms_}) smoother_step_rt(*s);
    const float phase = advance(phase_, inc);
    for (std::size_t c = 0; c < span.channels; ++c) {
      const float x = input_of(buffers[c][i]);
      const float s = lfo(phase, c % 2 ? 0.25f : 0.0f);
      float d = ((s + 1.0f) * depth_ms_.current / 2.0f + time_ms_.current) * 0.001f * rate_;
      if (!is_finite(d) || d < 0.0f) d = 0.0f;
      DelayLine& line = lines_[c];
      const float h = hermite_rt(line, line.write_pos, clamp_delay(d, line));
      const float y = flush((lowpass_[c] - h) * a + h);
      lowpass_[c] = y;
      line.buffer[line.write_pos & line.mask] = flush(y * feedback_.current + x);
      line.write_pos = (line.write_pos + 1) & line.mask;
      buffers[c][i] = y * mix_.current + x * (1.0f - mix_.current);
    }
  }
}

void PhaserPlugin::update_targets_rt() {
  set_target_if_finite(depth_, value(kPhDepth) / 100.0f);
  set_target_if_finite(feedback_, value(kPhFeedback) / 100.0f);
  set_target_if_finite(centre_, value(kCenter));
  set_target_if_finite(mix_, value(kPhMix) / 100.0f);
}

void PhaserPlugin::reset() {
  for (auto& channel : channels_) channel = Channel{};
  phase_ = 0.0f;
  for (ParamSmoother* s : {&depth_, &feedback_, &centre_, &mix_}) snap(*s);
}

std::size_t PhaserPlugin::tail() const { return whole_samples(double{0.1f * rate_}); }

void PhaserPlugin::process(ChannelBuffers buffers, std::size_t frames) {
  static constexpr std::size_t kStageCounts[] = {2, 4, 6, 8, 12};
  const ProcessSpan span = process_span_rt(buffers, channels_.size(), frames);
  const std::size_t choice = choice_index(kStages);
  const std::size_t stages = choice < 5 ? kStageCounts[choice] : 6;
  const float inc = lfo_increment(value(kPhRate), rate_);
  for (std::size_t i = 0; i < span.frames; ++i) {
    for (ParamSmoother* s : {&depth_, &feedback_, &centre_, &mix_}) smoother_step_rt(*s);
    const float phase = advance(phase_, inc);
    for (std::size_t c = 0; c < span.channels; ++c) {
      Channel& ch = channels_[c];
      const float x = input_of(buffers[c][i]);
      const float s = lfo(phase, c % 2 ? 0.25f : 0.0f);
      float f = centre_.current * std::exp2(s * 2.0f * depth_.current);
      f = std::min(std::max(f, 20.0f), 0.45f * rate_);
      if (!is_finite(f)) f = 20.0f;
      const float r = std::tan(std::numbers::pi_v<float> * f / rate_);
      const float k = (r - 1.0f) / (r + 1.0f);
      float u = ch.feedback * feedback_.current + x;
      for (std::size_t st = 0; st < stages; ++st) {
        const float y = k * u + ch.stages[st];
        ch.stages[st] = flush(u - k * y);
        u = y;
      }
      ch.feedback = flush(u);
      buffers[c][i] = x * (1.0f - mix_.current) + mix_.current * u;
    }
  }
}

}  // namespace tessaphon::dsp

#include <cmath>
#include <limits>
#include <numbers>

#include "shift_plugins.hpp"
#include "tessaphon/base/numeric.hpp"

namespace tessaphon::dsp {
namespace {

enum PitchParam : std::size_t { kSemitones, kCents, kPitchMix };
enum ShiftParam : std::size_t { kFrequency, kMode, kFeedback, kShiftMix };
enum TimeParam : std::size_t { kDelayMs, kDelaySamples };

float input_of(float x) { return is_finite(x) ? x : 0.0f; }

void write_rt(DelayLine& line, float x) {
  line.buffer[line.write_pos & line.mask] = x;
  line.write_pos = (line.write_pos + 1) & line.mask;
}

// A tap `delay` samples behind the write index, read linearly between whole samples.
float read_rt(const DelayLine& line, float delay) {
  const auto k = static_cast<std::uint64_t>(delay);
  const float f = delay - static_cast<float>(k);
  const float near = line.buffer[(line.write_pos - k) & line.mask];
  const float far = line.buffer[(line.write_pos - k - 1) & line.mask];
  return (far - near) * f + near;
}

double flush_double(double v) { return std::fabs(v) > 1e-30 && std::isfinite(v) ? v : 0.0; }

}  // namespace

void PitchShifterPlugin::update_targets_rt() {
  set_target_if_finite(pitch_, value(kSemitones) + value(kCents) / 100.0f);
  set_target_if_finite(mix_, value(kPitchMix) / 100.0f);
}

std::size_t PitchShifterPlugin::latency() const {
  return static_cast<std::size_t>(std::max<std::int64_t>(base::round_to_i64(double{window_ / 2.0f + 1.0f}), 0));
}

void PitchShifterPlugin::reset() {
  for (auto& line : lines_) std::fill(line.buffer.begin(), line.buffer.end(), 0.0f);
  phase_ = 0.0f;
  snap(pitch_);
  snap(mix_);
}

void PitchShifterPlugin::process(ChannelBuffers buffers, std::size_t frames) {
  const ProcessSpan span = process_span_rt(buffers, lines_.size(), frames);
  const float longest = lines_.empty() ? 1.0f : std::max(1.0f, static_cast<float>(lines_[0].buffer.size()) - 3.0f);
  const auto tap = [&](float d) { return is_finite(d) ? std::min(std::max(d, 1.0f), longest) : 1.0f; };
  const float w = window_;
  for (std::size_t i = 0; i < span.frames; ++i) {
    smoother_step_rt(pitch_);
    const float ratio = std::exp2(pitch_.current / 12.0f);
    smoother_step_rt(mix_);
    phase_ += (1.0f - ratio) / w;
    phase_ -= std::floor(phase_);
    if (!is_finite(phase_)) phase_ = 0.0f;
    const float s = std::sin(std::numbers::pi_v<float> * phase_);
    const float g = s * s;
    const float a = tap(w * phase_ + 2.0f);
    const float b = tap(phase_ < 0.5f ? w * (phase_ + 0.5f) + 2.0f : w * (phase_ - 0.5f) + 2.0f);
    const float dry = tap(0.5f * w + 2.0f);
    const float m = mix_.current;
    for (std::size_t c = 0; c < span.channels; ++c) {
      DelayLine& line = lines_[c];
      write_rt(line, input_of(buffers[c][i]));
      buffers[c][i] = (read_rt(line, a) * g + read_rt(line, b) * (1.0f - g)) * m + read_rt(line, dry) * (1.0f - m);
    }
  }
}

void FreqShifterPlugin::apply_params_rt() {
  set_target_if_finite(frequency_, value(kFrequency));
  set_target_if_finite(feedback_, value(kFeedback) / 100.0f);
  set_target_if_finite(mix_, value(kShiftMix) / 100.0f);
  const std::size_t mode = choice_index(kMode);
  for (std::size_t c = 0; c < channels_.size(); ++c) {
    float direction = 1.0f;
    if (mode == 1) direction = -1.0f;
    else if (mode == 2) direction = 0.0f;
    else if (mode == 3) direction = channels_.size() == 2 ? (c == 0 ? -1.0f : 1.0f) : 0.0f;
    channels_[c].direction.target = direction;
  }
  double largest = 0.0;
  for (double c : coeffs_) largest = std::max(largest, c);
  tail_ = 0;
  if (largest > 0.0 && largest < 1.0) {
    const double feedback = std::min(0.99, std::max(0.0, double{value(kFeedback) / 100.0f}));
    const double samples = std::ceil((std::log(1e-8) / std::log(largest)) / (1.0 - feedback));
    tail_ = static_cast<std::size_t>(std::min(samples, 4294967295.0));
  }
}

void FreqShifterPlugin::reset() {
  for (auto& channel : channels_) {
    channel.sections.fill(AllPass{});
    channel.previous_input = 0.0;
    channel.feedback = 0.0;
    snap(channel.direction);
  }
  phase_ = 0.0;
  snap(frequency_);
  snap(feedback_);
  snap(mix_);
}

void FreqShifterPlugin::process(ChannelBuffers buffers, std::size_t frames) {
  const ProcessSpan span = process_span_rt(buffers, channels_.size(), frames);
  for (std::size_t i = 0; i < span.frames; ++i) {
    const double sine = std::sin(2.0 * std::numbers::pi * phase_);
    const double cosine = std::cos(2.0 * std::numbers::pi * phase_);
    smoother_step_rt(frequency_);
    phase_ += double{frequency_.current} / rate_;
    phase_ -= std::floor(phase_);
    if (!std::isfinite(phase_)) phase_ = 0.0;
    smoother_step_rt(feedback_);
    smoother_step_rt(mix_);
    for (std::size_t c = 0; c < span.channels; ++c) {
      Channel& ch = channels_[c];
      const double x = input_of(buffers[c][i]);
      const double u = ch.feedback * feedback_.current + x;
      double a = u;
      double b = ch.previous_input;
      ch.previous_input = u;
      for (std::size_t s = 0; s < kSections; s += 2) {
        for (std::size_t chain = 0; chain < 2; ++chain) {
          AllPass& ap = ch.sections[s + chain];
          double& v = chain == 0 ? a : b;
          const double y = flush_double((v + ap.q2) * coeffs_[s + chain] - ap.p2);
          ap.p2 = ap.p1;
          ap.p1 = v;
          ap.q2 = ap.q1;
          ap.q1 = y;
          v = y;
        }
      }
      smoother_step_rt(ch.direction);
      const double r = flush_double(a * cosine - double{ch.direction.current} * b * sine);
      ch.feedback = r;
      buffers[c][i] = static_cast<float>(r * mix_.current + x * (1.0 - mix_.current));
    }
  }
}

std::size_t TimeShiftPlugin::delay_from_store() const {
  if (lines_.empty()) return 0;
  double ms_part = double{value(kDelayMs)} * 0.001 * rate_;
  if (!std::isfinite(ms_part) || ms_part < 0.0) ms_part = 0.0;
  const double samples = ms_part + std::max(0.0, double{value(kDelaySamples)});
  const std::int64_t whole = base::round_to_i64(samples);
  const std::size_t limit = lines_[0].buffer.size() - 5;
  return std::min(static_cast<std::size_t>(std::max<std::int64_t>(whole, 0)), limit);
}

void TimeShiftPlugin::params_changed(std::size_t) {
  const std::size_t delay = delay_from_store();
  if (delay == target_) return;
  if (countdown_ == 0) countdown_ = 256;
  target_ = delay;
}

void TimeShiftPlugin::reset() {
  for (auto& line : lines_) std::fill(line.buffer.begin(), line.buffer.end(), 0.0f);
  old_ = target_ = delay_from_store();
  countdown_ = 0;
}

void TimeShiftPlugin::process(ChannelBuffers buffers, std::size_t frames) {
  const ProcessSpan span = process_span_rt(buffers, lines_.size(), frames);
  for (std::size_t i = 0; i < span.frames; ++i) {
    const float t = 1.0f - static_cast<float>(countdown_) / 256.0f;
    for (std::size_t c = 0; c < span.channels; ++c) {
      DelayLine& line = lines_[c];
      write_rt(line, input_of(buffers[c][i]));
      const float now = line.buffer[(line.write_pos - target_ - 1) & line.mask];
      if (countdown_ > 0) {
        const float before = line.buffer[(line.write_pos - old_ - 1) & line.mask];
        buffers[c][i] = now * t + before * (1.0f - t);
      } else {
        buffers[c][i] = now;
      }
    }
    if (countdown_ > 0 && --countdown_ == 0) old_ = target_;
  }
}

}  // namespace tessaphon::dsp

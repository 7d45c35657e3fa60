#include <algorithm>
#include <array>
#include <cmath>

#include "dynamics_plugins.hpp"
#include "tessaphon/base/numeric.hpp"

namespace tessaphon::dsp {
namespace {

enum CompressorParam : std::size_t { kThreshold, kRatio, kAttack, kRelease, kKnee, kMakeup, kScHpfOn, kScHpfFreq, kLimiter, kLookahead, kMix };
enum GateParam : std::size_t { kGateThreshold, kGateRatio, kGateRange, kGateAttack, kGateHold, kGateRelease };

// The larger magnitude, where NaN never wins and (for the compressor) infinities are skipped.
float louder(float current, float sample) {
  const float m = std::fabs(sample);
  return m > current && m <= 3.4028235e38f ? m : current;
}

}  // namespace

void CompressorPlugin::update_core_rt() {
  attack_coeff_ = time_constant_coeff(value(kAttack) * 0.001f, rate_);
  release_coeff_ = time_constant_coeff(value(kRelease) * 0.001f, rate_);
  set_target_if_finite(makeup_, db_to_gain(value(kMakeup)));
  set_target_if_finite(mix_, value(kMix) / 100.0f);
  const BiquadCoeffs hpf = design_biquad(FilterKind::HighPass, value(kScHpfFreq), 0.70710677f, 0.0f, rate_);
  for (auto& section : sidechain_) section.coeffs = hpf;
  const std::size_t limit = delay_lines_.empty() ? 0 : std::max<std::size_t>(delay_lines_[0].buffer.size(), 3) - 3;
  const float t = value(kLookahead) * 0.001f * rate_;
  lookahead_samples_ = std::isfinite(t) ? std::min<std::size_t>(static_cast<std::size_t>(base::round_to_i64(std::max(t, 0.0f))), limit) : 0;
}

void CompressorPlugin::reset() {
  for (auto& section : sidechain_) section.s1 = section.s2 = 0.0f;
  for (auto& line : delay_lines_) std::fill(line.buffer.begin(), line.buffer.end(), 0.0f);
  reduction_db_ = 0.0f;
  meter_db_ = 0.0f;
  snap(makeup_);
  snap(mix_);
}

// Frames go through in chunks, one stage at a time: the detector levels, their logarithms (the
// calls do not wait on each other), the reduction (the only recursion), the gains, and then each
// channel's delay and output in a tight loop.
void CompressorPlugin::process(ChannelBuffers buffers, std::size_t frames) {
  const ProcessSpan span = process_span_rt(buffers, delay_lines_.size(), frames);
  const bool filtered = toggle_on(kScHpfOn);
  const float ratio = toggle_on(kLimiter) ? 1000.0f : std::max(value(kRatio), 1.0f);
  const float threshold = value(kThreshold);
  const float knee = value(kKnee);
  const float slope = 1.0f - 1.0f / ratio;
  meter_db_ = 0.0f;
  constexpr std::size_t kChunk = 64;
  std::array<float, kChunk> level;
  std::array<float, kChunk> wet;
  std::array<float, kChunk> dry;
  for (std::size_t start = 0; start < span.frames; start += kChunk) {
    const std::size_t m = std::min(kChunk, span.frames - start);
    std::fill_n(level.begin(), m, 0.0f);
    for (std::size_t c = 0; c < span.channels; ++c) {
      const float* x = buffers[c].data() + start;
      if (filtered) {
        for (std::size_t i = 0; i < m; ++i) level[i] = louder(level[i], biquad_step_rt(sidechain_[c], x[i]));
      } else {
        for (std::size_t i = 0; i < m; ++i) level[i] = louder(level[i], x[i]);
      }
    }
    for (std::size_t i = 0; i < m; ++i) level[i] = level[i] == 0.0f ? -144.0f : gain_to_db(level[i]);
    for (std::size_t i = 0; i < m; ++i) {
      const float over = level[i] - threshold;
      float wanted = 0.0f;
      if (knee > 0.001f && knee >= 2.0f * std::fabs(over)) {
        const float into = over + knee / 2.0f;
        wanted = slope * into * into / (2.0f * knee);
      } else if (over > 0.0f) {
        wanted = slope * over;
      }
      const float coeff = wanted > reduction_db_ ? attack_coeff_ : release_coeff_;
      reduction_db_ = (reduction_db_ - wanted) * coeff + wanted;
      if (!is_finite(reduction_db_)) reduction_db_ = 0.0f;
      meter_db_ = std::max(meter_db_, reduction_db_);
      wet[i] = reduction_db_;
    }
    for (std::size_t i = 0; i < m; ++i) wet[i] = wet[i] == 0.0f ? 1.0f : db_to_gain(-wet[i]);
    for (std::size_t i = 0; i < m; ++i) {
      smoother_step_rt(makeup_);
      smoother_step_rt(mix_);
      wet[i] = wet[i] * makeup_.current * mix_.current;
      dry[i] = 1.0f - mix_.current;
    }
    for (std::size_t c = 0; c < span.channels; ++c) {
      DelayLine& line = delay_lines_[c];
      float* x = buffers[c].data() + start;
      if (lookahead_samples_ == 0) {
        for (std::size_t i = 0; i < m; ++i) {
          line.buffer[line.write_pos & line.mask] = x[i];
          line.write_pos = (line.write_pos + 1) & line.mask;
          x[i] = x[i] * wet[i] + dry[i] * x[i];
        }
        continue;
      }
      for (std::size_t i = 0; i < m; ++i) {
        line.buffer[line.write_pos & line.mask] = x[i];
        line.write_pos = (line.write_pos + 1) & line.mask;
        const float delayed = line.buffer[(line.write_pos - 1 - lookahead_samples_) & line.mask];
        x[i] = delayed * wet[i] + dry[i] * delayed;
      }
    }
  }
}

void ExpanderGatePlugin::update_times_rt() {
  attack_coeff_ = time_constant_coeff(value(kGateAttack) * 0.001f, rate_);
  release_coeff_ = time_constant_coeff(value(kGateRelease) * 0.001f, rate_);
  const std::int64_t hold = base::trunc_to_i64(double{value(kGateHold) * 0.001f * rate_});
  hold_samples_ = std::isfinite(value(kGateHold) * 0.001f * rate_) && hold > 0 ? static_cast<std::size_t>(hold) : 0;
  detector_decay_ = time_constant_coeff(0.0050000004f, rate_);
}

void ExpanderGatePlugin::reset() {
  detector_env_ = 0.0f;
  reduction_db_ = 0.0f;
  hold_counter_ = 0;
  meter_db_ = 0.0f;
}

void ExpanderGatePlugin::process(ChannelBuffers buffers, std::size_t frames) {
  const ProcessSpan span = process_span_rt(buffers, channels_, frames);
  const float threshold = value(kGateThreshold);
  const float ratio = value(kGateRatio);
  const float range = value(kGateRange);
  meter_db_ = 0.0f;
  for (std::size_t i = 0; i < span.frames; ++i) {
    float peak = 0.0f;
    for (std::size_t c = 0; c < span.channels; ++c) peak = std::max(peak, std::fabs(buffers[c][i]));  // NaN never wins
    if (!is_finite(peak)) peak = 0.0f;
    const float decayed = detector_env_ * detector_decay_;
    detector_env_ = std::isnan(decayed) ? peak : std::max(peak, decayed);
    const float level = gain_to_db(detector_env_);
    float wanted = 0.0f;
    if (level >= threshold) {
      hold_counter_ = hold_samples_;
    } else {
      wanted = (threshold - level) * (ratio - 1.0f);
      if (!std::isnan(range)) wanted = std::min(wanted, range);
      if (wanted <= 0.0f) {
        hold_counter_ = hold_samples_;
      } else if (wanted > reduction_db_ && hold_counter_ > 0) {
        --hold_counter_;
        wanted = reduction_db_;  // the gate stays as open as it is while the hold runs
      }
    }
    const float coeff = reduction_db_ > wanted ? attack_coeff_ : release_coeff_;
    reduction_db_ = (reduction_db_ - wanted) * coeff + wanted;
    if (!is_finite(reduction_db_)) reduction_db_ = 0.0f;
    meter_db_ = std::max(meter_db_, reduction_db_);
    const float gain = db_to_gain(-reduction_db_);
    for (std::size_t c = 0; c < span.channels; ++c) buffers[c][i] *= gain;
  }
}

}  // namespace tessaphon::dsp

#include <algorithm>
#include <cmath>
#include <limits>

#include "deesser_maximizer.hpp"

namespace tessaphon::dsp {
namespace {

enum DeEsserParam : std::size_t { kFreq, kRange, kDeEssThreshold, kListen };
enum MaximizerParam : std::size_t { kMaxThreshold, kCeiling, kMaxRelease };

constexpr std::size_t kControlBlock = 16;

float larger(float current, float v) {
  const float m = std::fabs(v);
  return m > current ? m : current;  // NaN never wins
}

}  // namespace

void DeEsserPlugin::design_shelf_rt() {
  const BiquadCoeffs shelf = reduction_db_ < 0.01f
                                 ? BiquadCoeffs{}
                                 : design_biquad(FilterKind::HighShelf, 0.8f * value(kFreq), 0.8f, -reduction_db_, rate_);
  for (auto& section : shelves_) section.coeffs = shelf;
}

void DeEsserPlugin::update_filters_rt() {
  attack_coeff_ = time_constant_coeff(0.0005f, rate_);
  release_coeff_ = time_constant_coeff(0.060f, rate_);
  const BiquadCoeffs detector = design_biquad(FilterKind::HighPass, value(kFreq), 0.70710677f, 0.0f, rate_);
  for (auto& section : detectors_) section.coeffs = detector;
  design_shelf_rt();
}

void DeEsserPlugin::reset() {
  for (auto& s : detectors_) s.s1 = s.s2 = 0.0f;
  for (auto& s : shelves_) s = BiquadSection{};
  envelope_ = 0.0f;
  reduction_db_ = 0.0f;
  meter_db_ = 0.0f;
}

void DeEsserPlugin::process(ChannelBuffers buffers, std::size_t frames) {
  const ProcessSpan span = process_span_rt(buffers, detectors_.size(), frames);
  const bool listen = toggle_on(kListen);
  const float threshold = value(kDeEssThreshold);
  const float range = value(kRange);
  meter_db_ = 0.0f;
  for (std::size_t start = 0; start < span.frames; start += kControlBlock) {
    const std::size_t m = std::min(kControlBlock, span.frames - start);
    for (std::size_t i = start; i < start + m; ++i) {
      float loudest = 0.0f;
      for (std::size_t c = 0; c < span.channels; ++c) {
        const float e = biquad_step_rt(detectors_[c], buffers[c][i]);
        if (listen) buffers[c][i] = e;
        loudest = larger(loudest, e);
      }
      const float a = loudest > envelope_ ? attack_coeff_ : release_coeff_;
      envelope_ = (envelope_ - loudest) * a + loudest;
      if (!is_finite(envelope_)) envelope_ = 0.0f;
    }
    const float wanted = std::min(std::max(gain_to_db(envelope_) - threshold, 0.0f), range);
    // The shelf moves only past a small step, or back to flat, so it is not redesigned on noise.
    if (std::fabs(wanted - reduction_db_) > 0.05f || (reduction_db_ != 0.0f && wanted == 0.0f)) {
      reduction_db_ = wanted;
      design_shelf_rt();
    }
    if (!listen)
      for (std::size_t c = 0; c < span.channels; ++c)
        for (std::size_t i = start; i < start + m; ++i) buffers[c][i] = biquad_step_rt(shelves_[c], buffers[c][i]);
    meter_db_ = larger(meter_db_, wanted);
  }
}

void MaximizerPlugin::update_targets_rt() {
  set_target_if_finite(drive_, db_to_gain(-value(kMaxThreshold)));
  set_target_if_finite(ceiling_, db_to_gain(value(kCeiling)));
  snap(ceiling_);  // a new ceiling holds from the next frame
  release_coeff_ = time_constant_coeff(value(kMaxRelease) * 0.001f, rate_);
}

void MaximizerPlugin::reset() {
  for (auto& line : delay_lines_) std::fill(line.buffer.begin(), line.buffer.end(), 0.0f);
  min_window_head_ = 0;
  min_window_len_ = 0;
  frame_counter_ = 0;
  std::fill(gain_window_.begin(), gain_window_.end(), 1.0f);
  gain_window_sum_ = static_cast<double>(lookahead_len_);
  gain_window_pos_ = 0;
  release_env_ = 1.0f;
  snap(drive_);
  snap(ceiling_);
  meter_db_ = 0.0f;
}

void MaximizerPlugin::process(ChannelBuffers buffers, std::size_t frames) {
  const ProcessSpan span = process_span_rt(buffers, delay_lines_.size(), frames);
  const std::size_t length = lookahead_len_;
  const std::uint64_t window = length;
  float lowest = 1.0f;
  for (std::size_t i = 0; i < span.frames; ++i) {
    const std::uint64_t now = frame_counter_;
    smoother_step_rt(drive_);
    smoother_step_rt(ceiling_);
    const float ceiling = ceiling_.current;
    const float drive = drive_.current;
    float peak = 0.0f;
    for (std::size_t c = 0; c < span.channels; ++c) {
      const float x = buffers[c][i];
      const float w = is_finite(x) ? x * drive : 0.0f;
      DelayLine& line = delay_lines_[c];
      line.buffer[line.write_pos & line.mask] = w;
      line.write_pos = (line.write_pos + 1) & line.mask;
      peak = larger(peak, w);
    }
    const float wanted = peak > ceiling ? ceiling / peak : 1.0f;

    // Sliding minimum of the wanted gains of the last L frames.
    while (min_window_len_ > 0) {
      const std::uint64_t time = min_window_[min_window_head_].time;
      const std::uint64_t expiry = time > std::numeric_limits<std::uint64_t>::max() - window
                                       ? std::numeric_limits<std::uint64_t>::max()
                                       : time + window;
      if (expiry > now) break;
      min_window_head_ = (min_window_head_ + 1) % length;
      --min_window_len_;
    }
    if (!std::isnan(wanted)) {
      while (min_window_len_ > 0 && min_window_[(min_window_head_ + min_window_len_ - 1) % length].gain >= wanted)
        --min_window_len_;
      if (min_window_len_ == length) {
        min_window_head_ = (min_window_head_ + 1) % length;
        --min_window_len_;
      }
      min_window_[(min_window_head_ + min_window_len_) % length] = WantedGain{now, wanted};
      ++min_window_len_;
    }
    const float floor = min_window_len_ > 0 ? std::min(min_window_[min_window_head_].gain, 1.0f) : 1.0f;

    release_env_ = floor < release_env_ ? floor : (release_env_ - floor) * release_coeff_ + floor;

    gain_window_sum_ += double{release_env_} - double{gain_window_[gain_window_pos_]};
    gain_window_[gain_window_pos_] = release_env_;
    gain_window_pos_ = (gain_window_pos_ + 1) % length;
    if (gain_window_pos_ == 0) {
      // A fresh sum every L frames keeps rounding from piling up in the running one.
      double sum = 0.0;
      for (float g : gain_window_) sum += g;
      gain_window_sum_ = sum;
    }
    if (frame_counter_ != std::numeric_limits<std::uint64_t>::max()) ++frame_counter_;

    const float gain = std::min(std::max(static_cast<float>(gain_window_sum_ / static_cast<double>(length)), 0.0f), 1.0f);
    for (std::size_t c = 0; c < span.channels; ++c) {
      const DelayLine& line = delay_lines_[c];
      const float y = line.buffer[(line.write_pos - length) & line.mask];
      buffers[c][i] = std::min(std::max(y * gain, -ceiling), ceiling);
    }
    if (gain < lowest) lowest = gain;
  }
  if (span.frames == 0) {
    meter_db_ = 0.0f;
    return;
  }
  const float db = -20.0f * std::log10(lowest);
  meter_db_ = std::isnan(db) ? 144.0f : std::min(db, 144.0f);
}

}  // namespace tessaphon::dsp

#pragma once
// The compressor/limiter and the expander/gate.
#include <vector>

#include "stored_param_plugin.hpp"
#include "tessaphon/dsp/plugins/biquad.hpp"
#include "tessaphon/dsp/plugins/delay_line.hpp"

namespace tessaphon::dsp {

// Feed-forward compressor with a soft knee, an optional detector high-pass, a limiter switch,
// up to 10 ms of look-ahead, makeup gain and a dry/wet mix (the dry part is delayed too).
class CompressorPlugin final : public StoredParamPlugin {
 public:
  CompressorPlugin();
  void prepare(std::size_t max_block, std::size_t channels, float rate) override;
  void reset() override;
  void process(ChannelBuffers buffers, std::size_t frames) override;
  std::size_t latency() const override { return lookahead_samples_; }
  float gain_reduction_db() const override { return meter_db_; }

 private:
  void params_changed(std::size_t) override { update_core_rt(); }
  void update_core_rt();

  std::vector<BiquadSection> sidechain_;
  std::vector<DelayLine> delay_lines_;
  std::size_t lookahead_samples_ = 0;
  float rate_ = 48000.0f;
  float reduction_db_ = 0.0f;
  float attack_coeff_ = 0.0f;
  float release_coeff_ = 0.0f;
  ParamSmoother makeup_{1.0f, 1.0f, 0.0f};
  ParamSmoother mix_{1.0f, 1.0f, 0.0f};
  float meter_db_ = 0.0f;
};

// Downward expander with a range limit and a hold; at its default ratio of 100 it is a gate.
class ExpanderGatePlugin final : public StoredParamPlugin {
 public:
  ExpanderGatePlugin();
  void prepare(std::size_t max_block, std::size_t channels, float rate) override;
  void reset() override;
  void process(ChannelBuffers buffers, std::size_t frames) override;
  float gain_reduction_db() const override { return meter_db_; }

 private:
  void params_changed(std::size_t) override { update_times_rt(); }
  void update_times_rt();

  std::size_t channels_ = 0;
  std::size_t hold_samples_ = 0;
  std::size_t hold_counter_ = 0;
  float rate_ = 48000.0f;
  float detector_env_ = 0.0f;
  float detector_decay_ = 0.0f;
  float reduction_db_ = 0.0f;
  float attack_coeff_ = 0.0f;
  float release_coeff_ = 0.0f;
  float meter_db_ = 0.0f;
};

}  // namespace tessaphon::dsp

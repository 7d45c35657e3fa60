#pragma once
// The de-esser (a high-passed detector driving a dynamic high-shelf cut) and the maximizer (a
// look-ahead brick-wall limiter that never lets a sample out above its ceiling).
#include <cstdint>
#include <vector>

#include "stored_param_plugin.hpp"
#include "tessaphon/dsp/plugins/biquad.hpp"
#include "tessaphon/dsp/plugins/delay_line.hpp"

namespace tessaphon::dsp {

class DeEsserPlugin final : public StoredParamPlugin {
 public:
  DeEsserPlugin();
  void prepare(std::size_t max_block, std::size_t channels, float rate) override;
  void reset() override;
  void process(ChannelBuffers buffers, std::size_t frames) override;
  float gain_reduction_db() const override { return meter_db_; }

 private:
  void params_changed(std::size_t) override { update_filters_rt(); }
  void update_filters_rt();
  void design_shelf_rt();

  std::vector<BiquadSection> detectors_;
  std::vector<BiquadSection> shelves_;
  float rate_ = 48000.0f;
  float attack_coeff_ = 0.0f;
  float release_coeff_ = 0.0f;
  float reduction_db_ = 0.0f;
  float envelope_ = 0.0f;
  float meter_db_ = 0.0f;
};

class MaximizerPlugin final : public StoredParamPlugin {
 public:
  MaximizerPlugin();
  void prepare(std::size_t max_block, std::size_t channels, float rate) override;
  void reset() override;
  void process(ChannelBuffers buffers, std::size_t frames) override;
  std::size_t latency() const override { return lookahead_len_ - 1; }
  float gain_reduction_db() const override { return meter_db_; }

 private:
  struct WantedGain {
    std::uint64_t time = 0;
    float gain = 1.0f;
  };
  void params_changed(std::size_t) override { update_targets_rt(); }
  void update_targets_rt();

  std::vector<DelayLine> delay_lines_;
  std::size_t lookahead_len_ = 1;
  std::vector<WantedGain> min_window_{WantedGain{}};  // a monotonic queue over the last L frames
  std::size_t min_window_head_ = 0;
  std::size_t min_window_len_ = 0;
  std::uint64_t frame_counter_ = 0;
  std::vector<float> gain_window_{1.0f};  // the last L release values, averaged
  std::size_t gain_window_pos_ = 0;
  double gain_window_sum_ = 1.0;
  float rate_ = 48000.0f;
  float release_env_ = 1.0f;
  float release_coeff_ = 0.99958342f;
  ParamSmoother drive_{1.0f, 1.0f, 0.0f};
  ParamSmoother ceiling_{0.96605086f, 0.96605086f, 0.0f};
  float meter_db_ = 0.0f;
};

}  // namespace tessaphon::dsp

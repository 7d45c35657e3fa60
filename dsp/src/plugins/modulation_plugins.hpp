#pragma once
// The chorus and flanger (one type), the modulated delay and the phaser.
#include <array>
#include <vector>

#include "stored_param_plugin.hpp"
#include "tessaphon/dsp/plugins/delay_line.hpp"

namespace tessaphon::dsp {

class ChorusFlangerPlugin final : public StoredParamPlugin {
 public:
  explicit ChorusFlangerPlugin(bool flanger);
  void prepare(std::size_t max_block, std::size_t channels, float rate) override;
  void reset() override;
  void process(ChannelBuffers buffers, std::size_t frames) override;
  std::size_t tail() const override;

 private:
  void params_changed(std::size_t) override { update_targets_rt(); }
  void update_targets_rt();
  bool flanger_;
  float rate_ = 48000.0f;
  std::vector<DelayLine> lines_;
  std::vector<float> feedback_samples_;
  float phase_ = 0.0f;
  ParamSmoother delay_ms_{}, depth_{}, feedback_{}, mix_{};
};

class ModDelayPlugin final : public StoredParamPlugin {
 public:
  ModDelayPlugin();
  void prepare(std::size_t max_block, std::size_t channels, float rate) override;
  void reset() override;
  void process(ChannelBuffers buffers, std::size_t frames) override;
  std::size_t tail() const override;

 private:
  void params_changed(std::size_t) override { update_targets_rt(); }
  void update_targets_rt();
  float rate_ = 48000.0f;
  std::vector<DelayLine> lines_;
  std::vector<float> lowpass_;
  float phase_ = 0.0f;
  float lowpass_coeff_ = 0.0f;
  ParamSmoother time_ms_{}, feedback_{}, mix_{}, depth_ms_{};
};

class PhaserPlugin final : public StoredParamPlugin {
 public:
  PhaserPlugin();
  void prepare(std::size_t max_block, std::size_t channels, float rate) override;
  void reset() override;
  void process(ChannelBuffers buffers, std::size_t frames) override;
  std::size_t tail() const override;

 private:
  struct Channel {
    std::array<float, 12> stages{};
    float feedback = 0.0f;
  };
  void params_changed(std::size_t) override { update_targets_rt(); }
  void update_targets_rt();
  float rate_ = 48000.0f;
  std::vector<Channel> channels_;
  float phase_ = 0.0f;
  ParamSmoother depth_{}, feedback_{}, centre_{}, mix_{};
};

}  // namespace tessaphon::dsp

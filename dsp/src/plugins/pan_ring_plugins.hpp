#pragma once
// The auto pan (an LFO, envelope or transport-locked pan sweep) and the ring modulator.
#include <cstdint>
#include <vector>

#include "stored_param_plugin.hpp"
#include "tessaphon/dsp/plugins/delay_line.hpp"

namespace tessaphon::dsp {

class AutoPanPlugin final : public StoredParamPlugin {
 public:
  AutoPanPlugin();
  void prepare(std::size_t max_block, std::size_t channels, float rate) override;
  void reset() override;
  void process(ChannelBuffers buffers, std::size_t frames) override;
  void set_transport(const std::optional<TransportInfo>& transport) override;

 private:
  void params_changed(std::size_t) override { apply_params_rt(); }
  void apply_params_rt();
  void restart_cycle_rt();
  float shape_rt(double phase) const;

  std::size_t channels_ = 0;
  float rate_ = 48000.0f;
  TransportInfo transport_{};
  bool has_transport_ = false;
  std::uint64_t samples_since_transport_ = 0;
  double phase_ = 0.0;
  std::size_t trigger_ = 0;
  bool stopped_ = false;
  bool armed_ = true;
  bool retrigger_last_ = false;
  bool playing_last_ = false;
  bool pan_jump_ = true;
  float envelope_ = 0.0f;
  std::uint64_t below_counter_ = 0;
  ParamSmoother output_{1.0f, 1.0f, 0.0f}, width_{1.0f, 1.0f, 0.0f}, manual_{}, pan_{};
};

class RingModPlugin final : public StoredParamPlugin {
 public:
  RingModPlugin();
  void prepare(std::size_t max_block, std::size_t channels, float rate) override;
  void reset() override;
  void process(ChannelBuffers buffers, std::size_t frames) override;
  std::size_t tail() const override;

 private:
  static constexpr std::uint32_t kSeed = 0x6D2B79F5u;
  void params_changed(std::size_t) override { update_targets_rt(); }
  void update_targets_rt();

  float rate_ = 48000.0f;
  std::vector<DelayLine> lines_;
  std::size_t effect_ = 0;
  float carrier_phase_ = 0.0f;
  float lfo_phase_ = 0.0f;
  float envelope_ = 0.0f;
  float held_ = 0.0f;
  std::uint64_t countdown_ = 0;
  std::uint32_t noise_ = kSeed;
  float attack_ = 0.0f, release_ = 0.0f;
  ParamSmoother frequency_{}, resonance_{}, depth_{}, mix_{};
};

}  // namespace tessaphon::dsp

#pragma once
// The pitch shifter, the frequency shifter and the time shift.
#include <array>
#include <vector>

#include "stored_param_plugin.hpp"
#include "tessaphon/dsp/plugins/delay_line.hpp"

namespace tessaphon::dsp {

// Two taps sweeping a delay line with a sine-squared crossfade; the dry path is delayed to match,
// which is the reported latency.
class PitchShifterPlugin final : public StoredParamPlugin {
 public:
  PitchShifterPlugin();
  void prepare(std::size_t max_block, std::size_t channels, float rate) override;
  void reset() override;
  void process(ChannelBuffers buffers, std::size_t frames) override;
  std::size_t latency() const override;

 private:
  void params_changed(std::size_t) override { update_targets_rt(); }
  void update_targets_rt();
  float rate_ = 48000.0f;
  float window_ = 2400.0f;
  std::vector<DelayLine> lines_;
  float phase_ = 0.0f;
  ParamSmoother pitch_{0.0f, 0.0f, 0.0f};
  ParamSmoother mix_{1.0f, 1.0f, 0.0f};
};

// A Hilbert pair from two chains of ten all-pass sections, mixed with a quadrature oscillator.
class FreqShifterPlugin final : public StoredParamPlugin {
 public:
  FreqShifterPlugin();
  void prepare(std::size_t max_block, std::size_t channels, float rate) override;
  void reset() override;
  void process(ChannelBuffers buffers, std::size_t frames) override;
  std::size_t tail() const override { return tail_; }

  static constexpr std::size_t kSections = 20;

 private:
  struct AllPass {
    double p1 = 0, p2 = 0, q1 = 0, q2 = 0;
  };
  struct Channel {
    std::array<AllPass, kSections> sections{};
    double previous_input = 0.0;
    double feedback = 0.0;
    ParamSmoother direction{1.0f, 1.0f, 0.0f};
  };
  void params_changed(std::size_t) override { apply_params_rt(); }
  void apply_params_rt();

  double rate_ = 48000.0;
  std::array<double, kSections> coeffs_{};
  std::vector<Channel> channels_;
  ParamSmoother frequency_{100.0f, 100.0f, 0.0f};
  ParamSmoother feedback_{0.0f, 0.0f, 0.0f};
  ParamSmoother mix_{1.0f, 1.0f, 0.0f};
  double phase_ = 0.0;
  std::size_t tail_ = 0;
};

// The all-pass coefficients of the Hilbert pair for a rate, or none when no valid design exists.
std::optional<std::array<double, FreqShifterPlugin::kSections>> design_hilbert_pair(double rate);

// Delays by whole samples; a new delay crossfades over 256 frames.
class TimeShiftPlugin final : public StoredParamPlugin {
 public:
  TimeShiftPlugin();
  void prepare(std::size_t max_block, std::size_t channels, float rate) override;
  void reset() override;
  void process(ChannelBuffers buffers, std::size_t frames) override;
  std::size_t tail() const override { return target_; }

 private:
  void params_changed(std::size_t) override;
  std::size_t delay_from_store() const;
  float rate_ = 48000.0f;
  std::vector<DelayLine> lines_;
  std::size_t old_ = 0;
  std::size_t target_ = 0;
  std::size_t countdown_ = 0;
};

}  // namespace tessaphon::dsp

#pragma once
// Room and plate reverb: one feedback delay network of eight modulated lines mixed by a Hadamard
// matrix, fed through a pre-delay and four all-pass diffusers per side. The two reverbs differ
// only in their descriptor and their table of times.
#include <array>
#include <vector>

#include "stored_param_plugin.hpp"
#include "tessaphon/dsp/plugins/biquad.hpp"
#include "tessaphon/dsp/plugins/delay_line.hpp"

namespace tessaphon::dsp {

// Line times t0..t7 (ms), diffuser times a0..a3 (ms), modulation depth (ms) and rate (Hz).
using ReverbTimes = std::array<float, 14>;

class ReverbPlugin final : public StoredParamPlugin {
 public:
  explicit ReverbPlugin(bool plate);
  void prepare(std::size_t max_block, std::size_t channels, float rate) override;
  void reset() override;
  void process(ChannelBuffers buffers, std::size_t frames) override;
  std::size_t tail() const override;

 private:
  struct Diffuser {
    std::vector<float> buffer;
    std::size_t pos = 0;
  };
  struct Side {
    DelayLine predelay;
    std::array<Diffuser, 4> diffusers;
  };
  void params_changed(std::size_t) override { update_params_rt(); }
  void update_params_rt();
  void update_feedback_gains_rt();
  float side_rt(Side& side, float x, float predelay, float g);

  const ReverbTimes* times_;
  std::size_t channels_ = 0;
  float rate_ = 48000.0f;
  Side left_, right_;
  std::array<DelayLine, 8> lines_{};
  std::array<float, 8> damp_state_{};
  std::array<float, 8> feedback_gain_{};
  BiquadSection lowcut_left_, lowcut_right_;
  float damp_coeff_ = 0.0f;
  ParamSmoother mix_{}, size_{}, predelay_ms_{}, width_{};
  float lfo_phase_ = 0.0f;
};

}  // namespace tessaphon::dsp

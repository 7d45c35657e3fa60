#pragma once
// The saturator, the bit crusher, the rectifier and the subharmonic generator.
#include <cstdint>
#include <vector>

#include "dc_blocker.hpp"
#include "stored_param_plugin.hpp"
#include "tessaphon/dsp/plugins/biquad.hpp"

namespace tessaphon::dsp {

// Pole of a DC blocker at `hz`, with `fallback` for a rate that gives no usable value.
float dc_pole(float hz, float rate, float fallback);

class SaturatorPlugin final : public StoredParamPlugin {
 public:
  SaturatorPlugin();
  void prepare(std::size_t max_block, std::size_t channels, float rate) override;
  void reset() override;
  void process(ChannelBuffers buffers, std::size_t frames) override;

 private:
  struct Channel {
    DcBlocker dc;
    float tone = 0.0f;
  };
  void params_changed(std::size_t) override { update_targets_rt(); }
  void update_targets_rt();
  float rate_ = 48000.0f;
  std::vector<Channel> channels_;
  ParamSmoother drive_{1.0f, 1.0f, 0.0f};
  ParamSmoother bias_{0.0f, 0.0f, 0.0f};
  ParamSmoother mix_{1.0f, 1.0f, 0.0f};
  ParamSmoother output_{1.0f, 1.0f, 0.0f};
  float tone_coeff_ = 0.0f;
};

class BitCrusherPlugin final : public StoredParamPlugin {
 public:
  BitCrusherPlugin();
  void prepare(std::size_t max_block, std::size_t channels, float rate) override;
  void reset() override;
  void process(ChannelBuffers buffers, std::size_t frames) override;

 private:
  void params_changed(std::size_t) override { update_targets_rt(); }
  void update_targets_rt();
  float rate_ = 48000.0f;
  std::vector<float> held_;
  float phase_ = 1.0f;  // 1 takes a new sample on the first frame
  std::uint32_t noise_ = 77;
  ParamSmoother mix_{1.0f, 1.0f, 0.0f};
  ParamSmoother noise_amount_{0.0f, 0.0f, 0.0f};
};

class RectifierPlugin final : public StoredParamPlugin {
 public:
  RectifierPlugin();
  void prepare(std::size_t max_block, std::size_t channels, float rate) override;
  void reset() override;
  void process(ChannelBuffers buffers, std::size_t frames) override;

 private:
  void params_changed(std::size_t) override { update_targets_rt(); }
  void update_targets_rt();
  float rate_ = 48000.0f;
  std::vector<DcBlocker> channels_;
  ParamSmoother mix_{1.0f, 1.0f, 0.0f};
  ParamSmoother output_{1.0f, 1.0f, 0.0f};
};

class SubharmonicPlugin final : public StoredParamPlugin {
 public:
  SubharmonicPlugin();
  void prepare(std::size_t max_block, std::size_t channels, float rate) override;
  void reset() override;
  void process(ChannelBuffers buffers, std::size_t frames) override;
  std::size_t tail() const override;

 private:
  struct Divider {
    BiquadSection band;
    BiquadSection sub_filter;
    float sign = 1.0f;
    float peak = 0.0f;
    bool armed = false;
  };
  struct Channel {
    Divider lower;
    Divider upper;
    BiquadSection direct;
    BiquadSection hp;
    BiquadSection lp;
    DcBlocker dc;
  };
  void params_changed(std::size_t) override { derive_rt(); }
  void derive_rt();
  float divide_rt(Divider& d, float j) const;

  float rate_ = 48000.0f;
  std::vector<Channel> channels_;
  ParamSmoother input_{1.0f, 1.0f, 0.0f};
  ParamSmoother lower_{1.0f, 1.0f, 0.0f};
  ParamSmoother upper_{1.0f, 1.0f, 0.0f};
  ParamSmoother direct_{0.0f, 0.0f, 0.0f};
  ParamSmoother drive_{1.0f, 1.0f, 0.0f};
  ParamSmoother dry_{1.0f, 1.0f, 0.0f};
  ParamSmoother wet_{1.0f, 1.0f, 0.0f};
  ParamSmoother output_{1.0f, 1.0f, 0.0f};
  float peak_coeff_ = 0.0f;
};

}  // namespace tessaphon::dsp

#pragma once
// Input gain, expander/gate, compressor, seven-band EQ and output gain in one insert. The strip's
// own parameters are forwarded to the inner processors through a fixed routing table.
#include "dynamics_plugins.hpp"
#include "eq_plugin.hpp"

namespace tessaphon::dsp {

class ChannelStripPlugin final : public StoredParamPlugin {
 public:
  ChannelStripPlugin();
  void prepare(std::size_t max_block, std::size_t channels, float rate) override;
  void reset() override;
  void process(ChannelBuffers buffers, std::size_t frames) override;
  float gain_reduction_db() const override;

 private:
  void params_changed(std::size_t index) override;
  void route_rt(std::size_t index);
  void update_gains_rt();

  ExpanderGatePlugin gate_;
  CompressorPlugin compressor_;
  EqPlugin eq_{EqKind::SevenBand};
  std::size_t channels_ = 0;
  ParamSmoother input_gain_{1.0f, 1.0f, 0.0f};
  ParamSmoother output_gain_{1.0f, 1.0f, 0.0f};
};

}  // namespace tessaphon::dsp

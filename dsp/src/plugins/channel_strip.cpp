#include "channel_strip.hpp"

#include "catalogue.hpp"

namespace tessaphon::dsp {

ChannelStripPlugin::ChannelStripPlugin() : StoredParamPlugin(descriptor_of(Builtin::ChannelStrip)) {
  compressor_.set_param("knee", 6.0f);
  for (std::size_t i = 0; i < store_.values.size(); ++i) route_rt(i);
  update_gains_rt();
  snap(input_gain_);
  snap(output_gain_);
}

void ChannelStripPlugin::prepare(std::size_t max_block, std::size_t channels, float rate) {
  const float used = sanitize_rate(rate);
  channels_ = kept_channels(channels);
  gate_.prepare(max_block, channels, used);
  compressor_.prepare(max_block, channels, used);
  eq_.prepare(max_block, channels, used);
  input_gain_.coeff = time_constant_coeff(0.02f, used);
  output_gain_.coeff = input_gain_.coeff;
  reset();
}

}  // namespace tessaphon::dsp

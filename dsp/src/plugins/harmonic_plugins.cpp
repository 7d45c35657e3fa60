#include "harmonic_plugins.hpp"

#include <cmath>
#include <numbers>

#include "catalogue.hpp"

namespace tessaphon::dsp {

float dc_pole(float hz, float rate, float fallback) {
  const float r = std::exp(-2.0f * std::numbers::pi_v<float> * hz / rate);
  return std::isfinite(r) ? r : fallback;
}

SaturatorPlugin::SaturatorPlugin() : StoredParamPlugin(descriptor_of(Builtin::Saturator)) {
  update_targets_rt();
  mix_.current = mix_.target;
  output_.current = output_.target;
}

void SaturatorPlugin::prepare(std::size_t, std::size_t channels, float rate) {
  rate_ = sanitize_rate(rate);
  channels_.assign(kept_channels(channels), Channel{DcBlocker{dc_pole(10.0f, rate_, 0.99869186f)}, 0.0f});
  const float c = time_constant_coeff(0.020f, rate_);
  drive_.coeff = bias_.coeff = mix_.coeff = output_.coeff = c;
  update_targets_rt();
  reset();
}

BitCrusherPlugin::BitCrusherPlugin() : StoredParamPlugin(descriptor_of(Builtin::Lofi)) {}

void BitCrusherPlugin::prepare(std::size_t, std::size_t channels, float rate) {
  rate_ = sanitize_rate(rate);
  held_.assign(kept_channels(channels), 0.0f);
  mix_.coeff = noise_amount_.coeff = time_constant_coeff(0.020f, rate_);
  update_targets_rt();
  reset();
}

RectifierPlugin::RectifierPlugin() : StoredParamPlugin(descriptor_of(Builtin::Rectifier)) {}

void RectifierPlugin::prepare(std::size_t, std::size_t channels, float rate) {
  rate_ = sanitize_rate(rate);
  channels_.assign(kept_channels(channels), DcBlocker{dc_pole(10.0f, rate_, 0.99869186f)});
  mix_.coeff = output_.coeff = time_constant_coeff(0.020f, rate_);
  update_targets_rt();
  reset();
}

SubharmonicPlugin::SubharmonicPlugin() : StoredParamPlugin(descriptor_of(Builtin::Subharmonic)) {}

void SubharmonicPlugin::prepare(std::size_t, std::size_t channels, float rate) {
  rate_ = sanitize_rate(rate);
  Channel fresh;
  fresh.dc.r = dc_pole(5.0f, rate_, 0.99934572f);
  channels_.assign(kept_channels(channels), fresh);
  const float c = time_constant_coeff(0.020f, rate_);
  for (ParamSmoother* s : {&input_, &lower_, &upper_, &direct_, &drive_, &dry_, &wet_, &output_}) s->coeff = c;
  derive_rt();
  reset();
}

}  // namespace tessaphon::dsp

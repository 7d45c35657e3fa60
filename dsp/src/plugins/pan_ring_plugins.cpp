#include <cmath>

#include "catalogue.hpp"
#include "pan_ring_plugins.hpp"

namespace tessaphon::dsp {

AutoPanPlugin::AutoPanPlugin() : StoredParamPlugin(descriptor_of(Builtin::AutoPan)) {
  apply_params_rt();
  for (ParamSmoother* s : {&output_, &width_, &manual_}) snap(*s);
}

void AutoPanPlugin::prepare(std::size_t, std::size_t channels, float rate) {
  rate_ = sanitize_rate(rate);
  channels_ = kept_channels(channels);
  output_.coeff = width_.coeff = manual_.coeff = time_constant_coeff(0.02f, rate_);
  pan_.coeff = time_constant_coeff(0.002f, rate_);
  apply_params_rt();
  reset();
}

RingModPlugin::RingModPlugin() : StoredParamPlugin(descriptor_of(Builtin::RingMod)) {
  update_targets_rt();
  for (ParamSmoother* s : {&frequency_, &resonance_, &depth_, &mix_}) snap(*s);
}

void RingModPlugin::prepare(std::size_t, std::size_t channels, float rate) {
  rate_ = sanitize_rate(rate);
  const float capacity = std::floor(std::max(rate_ / 5.0f, 0.002f * rate_));
  lines_ = delay_lines_new(kept_channels(channels), static_cast<std::uint64_t>(capacity) + 8);
  attack_ = time_constant_coeff(0.005f, rate_);
  release_ = time_constant_coeff(0.1f, rate_);
  const float c = time_constant_coeff(0.02f, rate_);
  for (ParamSmoother* s : {&frequency_, &resonance_, &depth_, &mix_}) s->coeff = c;
  update_targets_rt();
  reset();
}

}  // namespace tessaphon::dsp

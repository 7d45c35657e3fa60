#include <cmath>

#include "catalogue.hpp"
#include "modulation_plugins.hpp"

namespace tessaphon::dsp {

ChorusFlangerPlugin::ChorusFlangerPlugin(bool flanger)
    : StoredParamPlugin(descriptor_of(flanger ? Builtin::Flanger : Builtin::Chorus)), flanger_(flanger) {
  update_targets_rt();
  for (ParamSmoother* s : {&delay_ms_, &depth_, &feedback_, &mix_}) snap(*s);
}

void ChorusFlangerPlugin::prepare(std::size_t, std::size_t channels, float rate) {
  rate_ = sanitize_rate(rate);
  lines_ = delay_lines_new(kept_channels(channels), static_cast<std::uint64_t>(std::floor(0.045f * rate_)) + 8);
  feedback_samples_.assign(lines_.size(), 0.0f);
  const float c = time_constant_coeff(0.03f, rate_);
  for (ParamSmoother* s : {&delay_ms_, &depth_, &feedback_, &mix_}) s->coeff = c;
  update_targets_rt();
  reset();
}

ModDelayPlugin::ModDelayPlugin() : StoredParamPlugin(descriptor_of(Builtin::ModDelay)) {
  update_targets_rt();
  for (ParamSmoother* s : {&time_ms_, &feedback_, &mix_, &depth_ms_}) snap(*s);
}

void ModDelayPlugin::prepare(std::size_t, std::size_t channels, float rate) {
  rate_ = sanitize_rate(rate);
  lines_ = delay_lines_new(kept_channels(channels), static_cast<std::uint64_t>(std::floor(2.01f * rate_)) + 8);
  lowpass_.assign(lines_.size(), 0.0f);
  time_ms_.coeff = time_constant_coeff(0.12f, rate_);
  feedback_.coeff = mix_.coeff = depth_ms_.coeff = time_constant_coeff(0.02f, rate_);
  update_targets_rt();
  reset();
}

PhaserPlugin::PhaserPlugin() : StoredParamPlugin(descriptor_of(Builtin::Phaser)) {
  update_targets_rt();
  for (ParamSmoother* s : {&depth_, &feedback_, &centre_, &mix_}) snap(*s);
}

void PhaserPlugin::prepare(std::size_t, std::size_t channels, float rate) {
  rate_ = sanitize_rate(rate);
  channels_.assign(kept_channels(channels), Channel{});
  const float c = time_constant_coeff(0.03f, rate_);
  for (ParamSmoother* s : {&depth_, &feedback_, &centre_, &mix_}) s->coeff = c;
  update_targets_rt();
  reset();
}

}  // namespace tessaphon::dsp

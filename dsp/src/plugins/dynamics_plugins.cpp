#include <cmath>

#include "catalogue.hpp"
#include "dynamics_plugins.hpp"

namespace tessaphon::dsp {

CompressorPlugin::CompressorPlugin() : StoredParamPlugin(descriptor_of(Builtin::Compressor)) { update_core_rt(); }

void CompressorPlugin::prepare(std::size_t, std::size_t channels, float rate) {
  rate_ = sanitize_rate(rate);
  const std::size_t count = kept_channels(channels);
  sidechain_.assign(count, BiquadSection{});
  // 10 ms of look-ahead at most, rounded up, plus room for the read behind the write.
  const auto capacity = static_cast<std::uint64_t>(std::ceil(rate_ * 0.010000001f)) + 2;
  delay_lines_ = delay_lines_new(count, capacity);
  makeup_.coeff = time_constant_coeff(0.020000001f, rate_);
  mix_.coeff = makeup_.coeff;
  update_core_rt();
  reset();
}

ExpanderGatePlugin::ExpanderGatePlugin() : StoredParamPlugin(descriptor_of(Builtin::ExpanderGate)) { update_times_rt(); }

void ExpanderGatePlugin::prepare(std::size_t, std::size_t channels, float rate) {
  rate_ = sanitize_rate(rate);
  channels_ = kept_channels(channels);
  update_times_rt();
  reset();
}

}  // namespace tessaphon::dsp

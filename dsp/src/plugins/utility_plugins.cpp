#include "utility_plugins.hpp"

#include <cmath>
#include <numbers>

#include "tessaphon/dsp/plugins/conversions.hpp"

namespace tessaphon::dsp {

float utility_level(float db) {
  if (std::isnan(db) || db <= -96.0f) return 0.0f;
  return std::pow(10.0f, std::min(db, 200.0f) / 20.0f);
}

GainPlugin::GainPlugin(bool trim)
    : StoredParamPlugin(descriptor_of(trim ? Builtin::Trim : Builtin::Gain)), trim_(trim) {}

void GainPlugin::prepare(std::size_t, std::size_t channels, float rate) {
  channels_ = kept_channels(channels);
  gain_.coeff = time_constant_coeff(trim_ ? 0.01f : 0.02f, sanitize_rate(rate));
  gain_.target = target();
  snap(gain_);
}

void InvertPlugin::prepare(std::size_t, std::size_t channels, float) {
  channels_ = kept_channels(channels);
}

DcOffsetRemovalPlugin::DcOffsetRemovalPlugin()
    : StoredParamPlugin(descriptor_of(Builtin::DcOffsetRemoval)) {}

float DcOffsetRemovalPlugin::pole() const {
  float cutoff = value(0);
  if (!std::isfinite(cutoff)) cutoff = 5.0f;
  cutoff = std::min(std::max(cutoff, 0.1f), 1000.0f);
  return std::exp(-2.0f * std::numbers::pi_v<float> * cutoff / rate_);
}

void DcOffsetRemovalPlugin::prepare(std::size_t, std::size_t channels, float rate) {
  rate_ = sanitize_rate(rate);
  channels_.assign(kept_channels(channels), DcBlocker{pole(), 0.0f, 0.0f});
}

DitherPlugin::DitherPlugin() : StoredParamPlugin(descriptor_of(Builtin::Dither)) {}

void DitherPlugin::prepare(std::size_t, std::size_t channels, float) {
  errors_.assign(kept_channels(channels), 0.0f);
}

SignalGeneratorPlugin::SignalGeneratorPlugin()
    : StoredParamPlugin(descriptor_of(Builtin::SignalGenerator)) {}

void SignalGeneratorPlugin::prepare(std::size_t, std::size_t channels, float rate) {
  rate_ = sanitize_rate(rate);
  channels_ = kept_channels(channels);
  level_.coeff = time_constant_coeff(0.02f, rate_);
  freq_.coeff = level_.coeff;
  params_changed(0);
  reset();
}

}  // namespace tessaphon::dsp

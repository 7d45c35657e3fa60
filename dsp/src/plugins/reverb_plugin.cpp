#include "reverb_plugin.hpp"

#include <bit>
#include <cmath>

#include "catalogue.hpp"

namespace tessaphon::dsp {
namespace {

constexpr ReverbTimes kRoomTimes = {23.13f, 27.71f, 31.87f, 36.29f, 41.33f, 45.67f, 51.09f,
                                    56.93f, 4.71f,  3.59f,  12.73f, 9.31f,  0.25f,  0.7f};
constexpr ReverbTimes kPlateTimes = {13.71f, 17.93f, 21.07f, 24.73f, 28.31f, 32.89f, 36.13f,
                                     40.31f, 3.13f,  4.27f,  7.93f,  11.29f, 0.4f,   1.1f};

constexpr std::uint64_t kLongestRing = std::uint64_t{1} << 26;

DelayLine ring_of(double wanted) {
  const auto length = std::bit_ceil(std::min(static_cast<std::uint64_t>(std::max(wanted, 1.0)), kLongestRing));
  DelayLine line;
  line.buffer.assign(length, 0.0f);
  line.mask = length - 1;
  return line;
}

}  // namespace

ReverbPlugin::ReverbPlugin(bool plate)
    : StoredParamPlugin(descriptor_of(plate ? Builtin::PlateReverb : Builtin::RoomReverb)),
      times_(plate ? &kPlateTimes : &kRoomTimes) {
  update_params_rt();
  for (ParamSmoother* s : {&mix_, &size_, &predelay_ms_, &width_}) snap(*s);
  update_feedback_gains_rt();
}

void ReverbPlugin::prepare(std::size_t, std::size_t channels, float rate) {
  rate_ = sanitize_rate(rate);
  channels_ = kept_channels(channels);
  const ReverbTimes& t = *times_;
  for (Side* side : {&left_, &right_}) {
    side->predelay = ring_of(std::trunc(0.25f * rate_) + 8.0);
    for (std::size_t i = 0; i < 4; ++i) {
      const float stretch = side == &right_ ? 1.071f : 1.0f;  // a longer right side decorrelates the two
      const float samples = std::trunc(t[8 + i] * stretch * 0.001f * rate_);
      side->diffusers[i].buffer.assign(static_cast<std::size_t>(std::max(samples, 1.0f)), 0.0f);
      side->diffusers[i].pos = 0;
    }
  }
  const float depth = std::max(t[12] * 0.001f * rate_, 0.0f);
  for (std::size_t j = 0; j < 8; ++j) lines_[j] = ring_of(std::trunc(1.6f * t[j] * 0.001f * rate_ + depth + 4.0f) + 4.0);
  mix_.coeff = time_constant_coeff(0.030000001f, rate_);
  size_.coeff = time_constant_coeff(0.2f, rate_);
  predelay_ms_.coeff = time_constant_coeff(0.1f, rate_);
  width_.coeff = time_constant_coeff(0.030000001f, rate_);
  update_params_rt();
  reset();
}

}  // namespace tessaphon::dsp

#include "deesser_maximizer.hpp"

#include <cmath>

#include "catalogue.hpp"
#include "tessaphon/base/numeric.hpp"

namespace tessaphon::dsp {

DeEsserPlugin::DeEsserPlugin() : StoredParamPlugin(descriptor_of(Builtin::DeEsser)) { update_filters_rt(); }

void DeEsserPlugin::prepare(std::size_t, std::size_t channels, float rate) {
  rate_ = sanitize_rate(rate);
  detectors_.assign(kept_channels(channels), BiquadSection{});
  shelves_.assign(kept_channels(channels), BiquadSection{});
  update_filters_rt();
  reset();
}

MaximizerPlugin::MaximizerPlugin() : StoredParamPlugin(descriptor_of(Builtin::Maximizer)) {}

void MaximizerPlugin::prepare(std::size_t, std::size_t channels, float rate) {
  rate_ = sanitize_rate(rate);
  const std::int64_t length = base::round_to_i64(double{std::max(0.0015f * rate_, 0.0f)});
  lookahead_len_ = length > 0 ? static_cast<std::size_t>(length) : 1;
  delay_lines_ = delay_lines_new(kept_channels(channels), lookahead_len_ + 2);
  min_window_.assign(lookahead_len_, WantedGain{0, 1.0f});
  gain_window_.assign(lookahead_len_, 1.0f);
  drive_.coeff = time_constant_coeff(0.020000001f, rate_);
  ceiling_.coeff = drive_.coeff;
  update_targets_rt();
  reset();
}

}  // namespace tessaphon::dsp

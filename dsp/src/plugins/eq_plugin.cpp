#include "eq_plugin.hpp"

#include "catalogue.hpp"

namespace tessaphon::dsp {

EqPlugin::EqPlugin(EqKind kind)
    : StoredParamPlugin(descriptor_of(kind == EqKind::OneBand ? Builtin::Eq1Band : Builtin::Eq7Band)),
      kind_(kind),
      section_count_(kind == EqKind::OneBand ? 1 : kEqMaxSections) {
  if (kind == EqKind::OneBand) {
    gain_indices_ = {4, 0};
    gain_index_count_ = 1;
  } else {
    gain_indices_ = {0, 22};
    gain_index_count_ = 2;
  }
  for (float v : store_.values) smoothers_.push_back(ParamSmoother{v, v, 0.0f});
  designed_ = store_.values;
  design_eq_sections_rt(kind_, designed_, rate_, std::span(coeffs_).first(section_count_));
}

void EqPlugin::prepare(std::size_t, std::size_t channels, float rate) {
  rate_ = sanitize_rate(rate);
  const float c = time_constant_coeff(0.020f, rate_);
  for (auto& s : smoothers_) s.coeff = c;
  gain_.coeff = c;
  channel_count_ = kept_channels(channels);
  groups_.assign((channel_count_ + kLanes - 1) / kLanes, LaneGroup{});
  apply_params_rt();
  for (auto& s : smoothers_) snap(s);
  snap(gain_);
  redesign_rt();
}

std::vector<BiquadCoeffs> design_eq_sections(EqKind kind, std::span<const float> values, float rate) {
  std::vector<BiquadCoeffs> out(kind == EqKind::OneBand ? 1 : kEqMaxSections);
  design_eq_sections_rt(kind, values, rate, out);
  return out;
}

std::vector<float> eq_response_sum(std::span<const float> frequencies, float gain_db,
                                   std::span<const BiquadCoeffs> sets, float rate) {
  std::vector<float> out;
  out.reserve(frequencies.size());
  for (float f : frequencies) {
    float sum = gain_db;
    for (const auto& set : sets) sum += biquad_magnitude_db(set, f, rate);
    out.push_back(sum);
  }
  return out;
}

std::vector<float> eq_response_curve(EqKind kind, std::span<const std::pair<std::string_view, float>> overrides,
                                     std::span<const float> frequencies, float rate) {
  ParamStore store = make_param_store(descriptor_of(kind == EqKind::OneBand ? Builtin::Eq1Band : Builtin::Eq7Band).params);
  for (const auto& [id, value] : overrides) set_param_value(store, id, value);
  const auto sets = design_eq_sections(kind, store.values, rate);
  const float gain = kind == EqKind::OneBand ? value_or_zero(store, 4) : value_or_zero(store, 0) + value_or_zero(store, 22);
  return eq_response_sum(frequencies, gain, sets, rate);
}

}  // namespace tessaphon::dsp

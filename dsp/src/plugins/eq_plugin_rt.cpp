#include <cmath>

#include "eq_plugin.hpp"

namespace tessaphon::dsp {
namespace {

constexpr std::size_t kControlBlock = 32;

float at(std::span<const float> values, std::size_t index) { return index < values.size() ? values[index] : 0.0f; }

int rounded(float v) {
  if (!(v > 0.0f)) return 0;
  return static_cast<int>(std::round(std::min(v, 1e6f)));
}


}  // namespace

void design_eq_sections_rt(EqKind kind, std::span<const float> v, float rate, std::span<BiquadCoeffs> out) {
  if (kind == EqKind::OneBand) {
    if (out.empty()) return;
    static constexpr FilterKind kKinds[] = {FilterKind::Peak,     FilterKind::LowShelf, FilterKind::HighShelf,
                                            FilterKind::HighPass, FilterKind::LowPass,  FilterKind::Notch,
                                            FilterKind::BandPass};
    const int type = rounded(at(v, 0));
    if (type >= 1 && type <= 6) {
      out[0] = design_biquad(kKinds[type], at(v, 1), at(v, 3), at(v, 2), rate);
    } else {
      out[0] = std::fabs(at(v, 2)) < 1e-4f ? BiquadCoeffs{} : design_biquad(FilterKind::Peak, at(v, 1), at(v, 3), at(v, 2), rate);
    }
    return;
  }
  if (out.size() < kEqMaxSections) return;
  const auto cut = [&](std::size_t on, std::size_t freq, std::size_t slope, int filter_kind, std::size_t into) {
    if (at(v, on) >= 0.5f) {
      const auto pair = design_cut_filter(rounded(at(v, slope)), filter_kind, at(v, freq), rate);
      out[into] = pair[0];
      out[into + 1] = pair[1];
    } else {
      out[into] = out[into + 1] = BiquadCoeffs{};
    }
  };
  const auto shaped = [&](FilterKind kind, std::size_t freq) {
    const float gain = at(v, freq + 1);
    if (!(std::fabs(gain) > 1e-4f)) return BiquadCoeffs{};
    return design_biquad(kind, at(v, freq), at(v, freq + 2), gain, rate);
  };
  cut(1, 2, 3, 1, 0);
  out[2] = shaped(FilterKind::LowShelf, 4);
  out[3] = shaped(FilterKind::Peak, 7);
  out[4] = shaped(FilterKind::Peak, 10);
  out[5] = shaped(FilterKind::Peak, 13);
  out[6] = shaped(FilterKind::HighShelf, 16);
  cut(19, 20, 21, 0, 7);
}

void EqPlugin::redesign_rt() {
  for (std::size_t i = 0; i < smoothers_.size() && i < designed_.size(); ++i) designed_[i] = smoothers_[i].current;
  design_eq_sections_rt(kind_, designed_, rate_, std::span(coeffs_).first(section_count_));
  for (auto& chain : channels_)
    for (std::size_t s = 0; s < section_count_; ++s) chain[s].coeffs = coeffs_[s];
}

void EqPlugin::apply_params_rt() {
  const auto& specs = descriptor_->params;
  bool discrete_change = false;
  for (std::size_t i = 0; i < smoothers_.size() && i < specs.size(); ++i) {
    ParamSmoother& s = smoothers_[i];
    set_target_if_finite(s, value(i));
    if (is_discrete(specs[i].unit)) {
      snap(s);
      if (i < designed_.size() && s.current != designed_[i]) discrete_change = true;
    }
  }
  if (discrete_change) redesign_rt();
  float db = 0.0f;
  for (std::size_t k = 0; k < gain_index_count_; ++k) db += value(gain_indices_[k]);
  set_target_if_finite(gain_, db_to_gain(db));
}

void EqPlugin::params_changed(std::size_t) { apply_params_rt(); }

void EqPlugin::reset() {
  for (auto& chain : channels_)
    for (auto& section : chain) section.s1 = section.s2 = 0.0f;
  for (auto& s : smoothers_) snap(s);
  snap(gain_);
  redesign_rt();
}

void EqPlugin::process(ChannelBuffers buffers, std::size_t frames) {
  const ProcessSpan span = process_span_rt(buffers, channels_.size(), frames);
  std::array<float, kControlBlock> gains;
  for (std::size_t start = 0; start < span.frames; start += kControlBlock) {
    const std::size_t m = std::min(kControlBlock, span.frames - start);
    bool gliding = false;
    for (auto& s : smoothers_) {
      if (s.current == s.target) continue;
      gliding = true;
      const float before = s.current;
      s.current = s.target + (s.current - s.target) * std::pow(s.coeff, static_cast<float>(m));
      const float target_size = std::fabs(s.target);
      if (std::fabs(s.current - s.target) <= (target_size + 1.0f) * 1e-6f || s.current == before) s.current = s.target;
    }
    if (gliding) redesign_rt();
    for (std::size_t i = 0; i < m; ++i) {
      smoother_step_rt(gain_);
      gains[i] = gain_.current;
    }
    // A flat section with empty state passes finite samples unchanged, so it is skipped; a real
    // section already turns -0 into +0 and non-finite samples into 0, which a chain of only
    // skipped sections does once itself.
    std::array<std::array<BiquadSection*, kEqMaxSections>, 2> active{};
    std::array<std::size_t, 2> count{};
    for (std::size_t c = 0; c < span.channels;) {
      // Two channels side by side when their chains match: each chain is one long dependency per
      // sample, so a second one keeps the processor busy while the first waits.
      const std::size_t together = c + 1 < span.channels ? 2 : 1;
      for (std::size_t k = 0; k < together; ++k) {
        count[k] = 0;
        for (std::size_t s = 0; s < section_count_; ++s) {
          BiquadSection& section = channels_[c + k][s];
          if (section.coeffs == BiquadCoeffs{} && section.s1 == 0.0f && section.s2 == 0.0f) continue;
          active[k][count[k]++] = &section;
        }
      }
      if (together == 2 && count[0] == count[1] && count[0] > 0) {
        float* a = buffers[c].data() + start;
        float* b = buffers[c + 1].data() + start;
        for (std::size_t i = 0; i < m; ++i) {
          float x = a[i];
          float y = b[i];
          for (std::size_t s = 0; s < count[0]; ++s) {
            x = biquad_step_rt(*active[0][s], x);
            y = biquad_step_rt(*active[1][s], y);
          }
          a[i] = x * gains[i];
          b[i] = y * gains[i];
        }
        c += 2;
        continue;
      }
      float* samples = buffers[c].data() + start;
      if (count[0] == 0) {
        for (std::size_t i = 0; i < m; ++i) samples[i] = (is_finite(samples[i]) ? samples[i] + 0.0f : 0.0f) * gains[i];
      } else {
        for (std::size_t i = 0; i < m; ++i) {
          float x = samples[i];
          for (std::size_t s = 0; s < count[0]; ++s) x = biquad_step_rt(*active[0][s], x);
          samples[i] = x * gains[i];
        }
      }
      c += 1;
    }
  }
}

}  // namespace tessaphon::dsp

#include <cmath>
#include <utility>

#include "eq_plugin.hpp"

namespace tessaphon::dsp {
namespace {

constexpr std::size_t kControlBlock = 32;

float at(std::span<const float> values, std::size_t index) { return index < values.size() ? values[index] : 0.0f; }

int rounded(float v) {
  if (!(v > 0.0f)) return 0;
  return static_cast<int>(std::round(std::min(v, 1e6f)));
}

// `N` sections over a block of samples (one lane per channel), with the section states held in
// locals for the block so that they stay in registers.
template <std::size_t N>
void run_sections(const LaneCoeffs* coeffs, Lanes* s1, Lanes* s2, Lanes* samples, std::size_t m) {
  std::array<Lanes, N + 1> a{};
  std::array<Lanes, N + 1> b{};
  for (std::size_t k = 0; k < N; ++k) a[k] = s1[k], b[k] = s2[k];
  for (std::size_t i = 0; i < m; ++i) {
    Lanes x = samples[i];
#pragma GCC unroll 16
    for (std::size_t k = 0; k < N; ++k) x = biquad_lanes_step(coeffs[k], a[k], b[k], x);
    samples[i] = x;
  }
  for (std::size_t k = 0; k < N; ++k) s1[k] = a[k], s2[k] = b[k];
}

using SectionRunner = void (*)(const LaneCoeffs*, Lanes*, Lanes*, Lanes*, std::size_t);

template <std::size_t... N>
constexpr std::array<SectionRunner, sizeof...(N)> runners(std::index_sequence<N...>) {
  return {&run_sections<N>...};
}

constexpr auto kRunners = runners(std::make_index_sequence<kEqMaxSections + 1>{});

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
  for (auto& group : groups_) group = LaneGroup{};
  for (auto& s : smoothers_) snap(s);
  snap(gain_);
  redesign_rt();
}

void EqPlugin::process(ChannelBuffers buffers, std::size_t frames) {
  const ProcessSpan span = process_span_rt(buffers, channel_count_, frames);
  std::array<float, kControlBlock> gains;
  std::array<Lanes, kControlBlock> block;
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
    for (std::size_t g = 0; g * kLanes < span.channels; ++g) {
      LaneGroup& group = groups_[g];
      const std::size_t first_channel = g * kLanes;
      const std::size_t lanes = std::min(kLanes, span.channels - first_channel);
      for (std::size_t i = 0; i < m; ++i) block[i] = Lanes{};
      for (std::size_t l = 0; l < lanes; ++l) {
        const float* in = buffers[first_channel + l].data() + start;
        for (std::size_t i = 0; i < m; ++i) block[i][l] = in[i];
      }
      // A flat section whose state is empty in every lane passes a finite sample unchanged
      // (turning -0 into +0) and a non-finite one as 0, and a running section never puts out
      // -0 or a non-finite value; so such sections are skipped, and when any of them comes before
      // the first section that runs, the input gets that treatment once.
      std::array<std::size_t, kEqMaxSections> used{};
      std::array<LaneCoeffs, kEqMaxSections> coeffs;
      std::array<Lanes, kEqMaxSections> s1;
      std::array<Lanes, kEqMaxSections> s2;
      std::size_t count = 0;
      for (std::size_t s = 0; s < section_count_; ++s) {
        const LaneMask state = reinterpret_cast<LaneMask>(group.s1[s]) | reinterpret_cast<LaneMask>(group.s2[s]);
        const bool empty = (state[0] | state[1] | state[2] | state[3]) == 0;
        if (empty && coeffs_[s] == BiquadCoeffs{}) continue;
        used[count] = s;
        coeffs[count] = lanes_of(coeffs_[s]);
        s1[count] = group.s1[s];
        s2[count] = group.s2[s];
        ++count;
      }
      if (count == 0 || used[0] > 0)
        for (std::size_t i = 0; i < m; ++i) block[i] = sanitize_lanes(block[i]);
      kRunners[count](coeffs.data(), s1.data(), s2.data(), block.data(), m);
      // Lanes past the processed channels keep their state.
      LaneMask processed;
      for (std::size_t l = 0; l < kLanes; ++l) processed[l] = l < lanes ? -1 : 0;
      for (std::size_t k = 0; k < count; ++k) {
        const std::size_t s = used[k];
        group.s1[s] = select_lanes(processed, s1[k], group.s1[s]);
        group.s2[s] = select_lanes(processed, s2[k], group.s2[s]);
      }
      for (std::size_t l = 0; l < lanes; ++l) {
        float* out = buffers[first_channel + l].data() + start;
        for (std::size_t i = 0; i < m; ++i) out[i] = block[i][l] * gains[i];
      }
    }
  }
}

}  // namespace tessaphon::dsp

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

// The low two lanes and the high two lanes of `lo` and `hi` side by side.
inline Lanes low_halves(Lanes lo, Lanes hi) { return __builtin_shufflevector(lo, hi, 0, 1, 4, 5); }

// `N` sections (N >= 2) over a block of at most two channels (lanes 0 and 1). A chain of sections
// on one sample is one long dependency, so the sections run as a wavefront instead: vector j holds
// section 2j in its low lanes and section 2j+1 one sample behind in its high lanes, so each step
// runs every section once on independent data and half the lanes no longer idle. Every lane still
// sees the same operations in the same order as in run_sections. Steps where a section has no
// sample yet (or none left) keep its state.
template <std::size_t N>
void run_section_pairs(const LaneCoeffs* coeffs, Lanes* s1, Lanes* s2, Lanes* samples, std::size_t m) {
  constexpr std::size_t kVectors = (N + 1) / 2;
  const auto upper = [&](const Lanes* v, std::size_t k) { return k < N ? v[k] : Lanes{}; };
  std::array<LaneCoeffs, kVectors> c;
  std::array<Lanes, kVectors> a;
  std::array<Lanes, kVectors> b;
  std::array<Lanes, kVectors> y{};
  for (std::size_t j = 0; j < kVectors; ++j) {
    const LaneCoeffs& lo = coeffs[2 * j];
    const LaneCoeffs hi = 2 * j + 1 < N ? coeffs[2 * j + 1] : LaneCoeffs{};
    c[j] = {low_halves(lo.b0, hi.b0), low_halves(lo.b1, hi.b1), low_halves(lo.b2, hi.b2), low_halves(lo.a1, hi.a1),
            low_halves(lo.a2, hi.a2)};
    a[j] = low_halves(s1[2 * j], upper(s1, 2 * j + 1));
    b[j] = low_halves(s2[2 * j], upper(s2, 2 * j + 1));
  }
  const std::size_t steps = m + N - 1;
  for (std::size_t t = 0; t < steps; ++t) {
    std::array<Lanes, kVectors> x;
    x[0] = low_halves(t < m ? samples[t] : Lanes{}, y[0]);
#pragma GCC unroll 8
    for (std::size_t j = 1; j < kVectors; ++j) x[j] = __builtin_shufflevector(y[j - 1], y[j], 2, 3, 4, 5);
    if (t >= N - 1 && t < m) {
#pragma GCC unroll 8
      for (std::size_t j = 0; j < kVectors; ++j) y[j] = biquad_lanes_step(c[j], a[j], b[j], x[j]);
    } else {
      for (std::size_t j = 0; j < kVectors; ++j) {
        const bool low_runs = t >= 2 * j && t - 2 * j < m;
        const bool high_runs = t >= 2 * j + 1 && t - 2 * j - 1 < m;
        const LaneMask runs{-low_runs, -low_runs, -high_runs, -high_runs};
        const Lanes kept_a = a[j];
        const Lanes kept_b = b[j];
        y[j] = biquad_lanes_step(c[j], a[j], b[j], x[j]);
        a[j] = select_lanes(runs, a[j], kept_a);
        b[j] = select_lanes(runs, b[j], kept_b);
      }
    }
    if (t >= N - 1) {
      const Lanes last = y[kVectors - 1];
      samples[t - (N - 1)] = N % 2 == 1 ? last : __builtin_shufflevector(last, last, 2, 3, 2, 3);
    }
  }
  for (std::size_t j = 0; j < kVectors; ++j) {
    s1[2 * j] = a[j];
    s2[2 * j] = b[j];
    if (2 * j + 1 < N) {
      s1[2 * j + 1] = __builtin_shufflevector(a[j], a[j], 2, 3, 2, 3);
      s2[2 * j + 1] = __builtin_shufflevector(b[j], b[j], 2, 3, 2, 3);
    }
  }
}

using SectionRunner = void (*)(const LaneCoeffs*, Lanes*, Lanes*, Lanes*, std::size_t);

template <std::size_t... N>
constexpr std::array<SectionRunner, sizeof...(N)> runners(std::index_sequence<N...>) {
  return {&run_sections<N>...};
}

// For up to two channels: the wavefront from two sections on, the plain chain below that.
template <std::size_t... N>
constexpr std::array<SectionRunner, sizeof...(N)> pair_runners(std::index_sequence<N...>) {
  return {(N < 2 ? &run_sections<N> : &run_section_pairs<(N < 2 ? 2 : N)>)...};
}

constexpr auto kRunners = runners(std::make_index_sequence<kEqMaxSections + 1>{});
constexpr auto kPairRunners = pair_runners(std::make_index_sequence<kEqMaxSections + 1>{});

// Without a gliding parameter the sections keep their coefficients for the whole call, so they
// run over longer blocks and the wavefront's start and end steps are paid less often.
constexpr std::size_t kSteadyBlock = 256;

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
  std::array<float, kSteadyBlock> gains;
  std::array<Lanes, kSteadyBlock> block;
  bool steady = true;
  for (const auto& s : smoothers_) steady = steady && s.current == s.target;
  const std::size_t block_size = steady ? kSteadyBlock : kControlBlock;
  for (std::size_t start = 0; start < span.frames; start += block_size) {
    const std::size_t m = std::min(block_size, span.frames - start);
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
      (lanes <= 2 ? kPairRunners : kRunners)[count](coeffs.data(), s1.data(), s2.data(), block.data(), m);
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

#pragma once
// The filter-bank EQ engine behind the one-band and seven-band EQs (and the channel strip's EQ
// stage): parameters glide through per-parameter smoothers at a control rate of 32 frames,
// toggles and choices switch at once, and the summed output gain glides per sample.
#include <array>
#include <vector>

#include "biquad_lanes.hpp"
#include "stored_param_plugin.hpp"
#include "tessaphon/dsp/plugins/biquad.hpp"
#include "tessaphon/dsp/plugins/eq_response.hpp"

namespace tessaphon::dsp {

inline constexpr std::size_t kEqMaxSections = 9;

// Designs into `out` (one or nine sets) without allocating.
void design_eq_sections_rt(EqKind kind, std::span<const float> values, float rate, std::span<BiquadCoeffs> out);

class EqPlugin final : public StoredParamPlugin {
 public:
  explicit EqPlugin(EqKind kind);
  void prepare(std::size_t max_block, std::size_t channels, float rate) override;
  void reset() override;
  void process(ChannelBuffers buffers, std::size_t frames) override;
  // Designs again from the current smoothed values (the channel strip calls it after routing).
  void redesign_rt();

 private:
  // The section states of up to four channels, one lane each; every channel runs the same
  // coefficients (coeffs_).
  struct LaneGroup {
    std::array<Lanes, kEqMaxSections> s1{};
    std::array<Lanes, kEqMaxSections> s2{};
  };
  void params_changed(std::size_t index) override;
  void apply_params_rt();

  EqKind kind_;
  std::size_t section_count_;
  std::array<std::size_t, 2> gain_indices_{};
  std::size_t gain_index_count_ = 0;
  std::vector<ParamSmoother> smoothers_;
  std::vector<float> designed_;
  std::vector<LaneGroup> groups_;
  std::size_t channel_count_ = 0;
  std::array<BiquadCoeffs, kEqMaxSections> coeffs_{};
  ParamSmoother gain_{1.0f, 1.0f, 0.0f};
  float rate_ = 48000.0f;
};

}  // namespace tessaphon::dsp

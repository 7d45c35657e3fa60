#pragma once
// The frequency response the EQ views draw, from the same designs the EQs run.
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "tessaphon/dsp/plugins/biquad.hpp"

namespace tessaphon::dsp {

enum class EqKind { OneBand, SevenBand };

// The coefficient sets an EQ runs for these parameter values (in its descriptor's order; a
// missing value counts as 0): one set for the one-band EQ, nine in chain order for the seven-band.
std::vector<BiquadCoeffs> design_eq_sections(EqKind kind, std::span<const float> values, float rate);

// For each frequency: gain_db plus the magnitude of every set there.
std::vector<float> eq_response_sum(std::span<const float> frequencies, float gain_db,
                                   std::span<const BiquadCoeffs> sets, float rate);

// The response in dB of an EQ at its defaults with `overrides` applied (unknown ids are ignored),
// output gains included.
std::vector<float> eq_response_curve(EqKind kind, std::span<const std::pair<std::string_view, float>> overrides,
                                     std::span<const float> frequencies, float rate);

}  // namespace tessaphon::dsp

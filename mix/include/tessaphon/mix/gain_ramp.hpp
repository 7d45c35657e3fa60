#pragma once
// Fader gain: the sum of several dB terms, each fixed or following an automation lane, applied as
// ramps that are linear in dB and split at the lanes' breakpoints, so no step is ever heard.
#include <cstdint>
#include <span>
#include <vector>

#include "tessaphon/tssn/automation.hpp"

namespace tessaphon::mix {

struct GainTerm {
  bool lane_in_use = false;
  float static_db = 0.0f;
  const tssn::AutomationLane* lane = nullptr;
};

// The value of one term at sample `x`.
float gain_term_value(const GainTerm& term, std::int64_t x);

// Multiplies `count` samples by a gain moving from `from_db` to `to_db` (the last sample gets
// exactly `to_db`); gains stop at `ceiling_db`, and -144 dB or less is silence, NaN too.
void apply_db_ramp(std::span<float> samples, float from_db, float to_db, float ceiling_db);

// Applies the summed terms to the first `frames` samples of every buffer, starting at timeline
// sample `start`.
void apply_fader_gain(std::span<const GainTerm> terms, std::int64_t start, std::uint64_t frames,
                      std::span<std::vector<float>> buffers, float ceiling_db);

// The same gain, applied to copies of `source` written into `destination`.
void copy_with_fader_gain(std::span<const GainTerm> terms, std::int64_t start, std::uint64_t frames,
                          std::span<const std::vector<float>> source, float ceiling_db,
                          std::span<std::vector<float>> destination);

// 10^(min(dB, 200) / 20); -144 dB or less and NaN give 0.
float db_to_gain(float db);

}  // namespace tessaphon::mix

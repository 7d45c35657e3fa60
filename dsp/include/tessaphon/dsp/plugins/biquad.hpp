#pragma once
// Second-order filter sections: the designer, the per-sample step and the magnitude response.
#include <array>
#include <cstdint>

#include "tessaphon/dsp/plugins/conversions.hpp"

namespace tessaphon::dsp {

// Normalised by a0 (which is not stored). The default is the identity.
struct BiquadCoeffs {
  float b0 = 1.0f;
  float b1 = 0.0f;
  float b2 = 0.0f;
  float a1 = 0.0f;
  float a2 = 0.0f;
  friend bool operator==(const BiquadCoeffs&, const BiquadCoeffs&) = default;
};

// The numbering is stored by callers and must not move.
enum class FilterKind : std::uint8_t {
  LowPass = 0,
  HighPass = 1,
  BandPass = 2,
  Notch = 3,
  Peak = 4,
  LowShelf = 5,
  HighShelf = 6,
  AllPass = 7,
  OnePoleLowPass = 8,
  OnePoleHighPass = 9,
};

// Coefficients and the transposed-direct-form state; new coefficients keep the state.
struct BiquadSection {
  BiquadCoeffs coeffs;
  float s1 = 0.0f;
  float s2 = 0.0f;
};

// Designed in double precision and rounded to float at the end. The rate goes through
// sanitize_rate, the frequency is held to 1 Hz .. 0.49 × rate, Q to 0.025..100 and the gain to
// ±48 dB; a design that comes out non-finite is the identity.
BiquadCoeffs design_biquad(FilterKind kind, float freq_hz, float q, float gain_db, float rate);

// Magnitude in dB at one frequency, never below -300.
float biquad_magnitude_db(const BiquadCoeffs& c, float freq_hz, float rate);

// High cut (kind 0, low-pass) or low cut (kind 1, high-pass) at 6, 12, 18 or 24 dB per octave
// (slope 0..3; above 3 counts as 12); the second section may be the identity.
std::array<BiquadCoeffs, 2> design_cut_filter(int slope, int kind, float freq_hz, float rate);

// Audio thread. One sample through a section; state that leaves the float range or sinks to
// denormals is flushed, and a non-finite output clears the section and gives 0.
inline float biquad_step_rt(BiquadSection& s, float x) {
  const BiquadCoeffs& c = s.coeffs;
  const float y = c.b0 * x + s.s1;
  const float s1 = c.b1 * x - c.a1 * y + s.s2;
  const float s2 = c.b2 * x - c.a2 * y;
  s.s1 = flush(s1);
  s.s2 = flush(s2);
  if (!is_finite(y)) {
    s.s1 = 0.0f;
    s.s2 = 0.0f;
    return 0.0f;
  }
  return y;
}

}  // namespace tessaphon::dsp

#pragma once
// Level, time and rate conversions shared by every built-in processor.

namespace tessaphon::dsp {

// 48000 for a rate that is not finite or below 1000; at most 1,536,000.
float sanitize_rate(float rate);

// 10^(dB/20) with dB capped at 200; NaN or -144 dB and below give exact silence.
float db_to_gain(float db);

// Level of a linear magnitude in dB: NaN gives -144, +inf the largest float, otherwise at least -144.
float gain_to_db(float gain);

// One-pole smoothing coefficient exp(-1/n) for n = seconds × rate samples; 0 (no smoothing) when
// n is below 0.001 or not finite.
float time_constant_coeff(float seconds, float rate);

// Values that are not finite or whose magnitude is not above 1e-25 are stored as 0, which keeps
// recursive state out of denormals and blow-ups.
inline float flush(float value) {
  const float magnitude = value < 0.0f ? -value : value;
  return magnitude > 1e-25f && magnitude <= 3.4028235e38f ? value : 0.0f;
}

inline bool is_finite(float value) { return value - value == 0.0f; }

}  // namespace tessaphon::dsp

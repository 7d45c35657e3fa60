#pragma once
// The band-limiting step correction the signal generator and the subtractive synth share for
// their square and saw waves, and the phase wrap they both use.

namespace tessaphon::dsp {

// The correction at phase t (0..1) for a phase increment dt per sample; 0 away from the step.
inline float poly_blep(float t, float dt) {
  if (dt <= 0.0f) return 0.0f;
  if (t < dt) {
    const float u = t / dt;
    return 2.0f * u - u * u - 1.0f;
  }
  if (t > 1.0f - dt) {
    const float u = (t - 1.0f) / dt;
    return u * u + 2.0f * u + 1.0f;
  }
  return 0.0f;
}

// A phase pushed past 1 by at most one cycle, brought back into 0..1.
inline float wrapped_phase(float t) { return t >= 1.0f ? t - 1.0f : t; }

}  // namespace tessaphon::dsp

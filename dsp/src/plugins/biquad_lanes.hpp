#pragma once
// Second-order sections run on four channels at once: one vector lane per channel, every lane
// computed with the same single-precision operations in the same order as biquad_step_rt, so
// each lane's output and state match the one-channel step bit for bit.
#include <cstddef>
#include <cstdint>
#if defined(__SSE__)
#include <xmmintrin.h>
#endif

#include "tessaphon/dsp/plugins/biquad.hpp"

namespace tessaphon::dsp {

inline constexpr std::size_t kLanes = 4;

using Lanes = float __attribute__((vector_size(16)));
using LaneMask = std::int32_t __attribute__((vector_size(16)));

inline Lanes lanes_of(float v) { return Lanes{v, v, v, v}; }

inline Lanes keep_where(Lanes v, LaneMask mask) { return reinterpret_cast<Lanes>(reinterpret_cast<LaneMask>(v) & mask); }

// `a` where the mask is set, `b` elsewhere.
inline Lanes select_lanes(LaneMask mask, Lanes a, Lanes b) {
  return reinterpret_cast<Lanes>((reinterpret_cast<LaneMask>(a) & mask) | (reinterpret_cast<LaneMask>(b) & ~mask));
}

inline LaneMask finite_lanes(Lanes v) { return (v - v) == 0.0f; }

// The flush rule per lane: 0 unless the magnitude is above 1e-25 and finite.
inline Lanes flush_lanes(Lanes v) {
  const Lanes magnitude = reinterpret_cast<Lanes>(reinterpret_cast<LaneMask>(v) & 0x7fffffff);
  return keep_where(v, (magnitude > 1e-25f) & (magnitude <= 3.4028235e38f));
}

struct LaneCoeffs {
  Lanes b0, b1, b2, a1, a2;
};

inline LaneCoeffs lanes_of(const BiquadCoeffs& c) {
  return {lanes_of(c.b0), lanes_of(c.b1), lanes_of(c.b2), lanes_of(c.a1), lanes_of(c.a2)};
}

inline bool any_lane(LaneMask mask) {
#if defined(__SSE__)
  return _mm_movemask_ps(reinterpret_cast<__m128>(mask)) != 0;
#else
  return (mask[0] | mask[1] | mask[2] | mask[3]) != 0;
#endif
}

// One sample of every lane through one section (the transposed direct form of biquad_step_rt).
// A non-finite output is rare, so it is handled on a branch, which keeps the mask off the path
// from one section's output to the next one's input.
inline Lanes biquad_lanes_step(const LaneCoeffs& c, Lanes& s1, Lanes& s2, Lanes x) {
  Lanes y = c.b0 * x + s1;
  s1 = flush_lanes(c.b1 * x - c.a1 * y + s2);
  s2 = flush_lanes(c.b2 * x - c.a2 * y);
  const LaneMask finite = finite_lanes(y);
  if (any_lane(~finite)) [[unlikely]] {
    s1 = keep_where(s1, finite);
    s2 = keep_where(s2, finite);
    y = keep_where(y, finite);
  }
  return y;
}

// What a flat section with empty state does to a sample: -0 becomes +0, non-finite becomes 0.
inline Lanes sanitize_lanes(Lanes x) { return keep_where(x + 0.0f, finite_lanes(x)); }

}  // namespace tessaphon::dsp

#pragma once
// The first-order DC blocker the saturator, rectifier, subharmonic generator and DC offset
// removal share: y = R·y1 + (x - x1).
#include "tessaphon/dsp/plugins/conversions.hpp"

namespace tessaphon::dsp {

struct DcBlocker {
  float r = 0.0f;
  float x1 = 0.0f;
  float y1 = 0.0f;
};

// Audio thread. The difference first: (R·y1 + x) - x1 would round away a small y1 against a
// large constant x and stall the decay near 5e-5 instead of reaching silence.
inline float block_dc_rt(DcBlocker& dc, float x) {
  const float y = flush(dc.r * dc.y1 + (x - dc.x1));
  dc.x1 = x;
  dc.y1 = y;
  return y;
}

}  // namespace tessaphon::dsp

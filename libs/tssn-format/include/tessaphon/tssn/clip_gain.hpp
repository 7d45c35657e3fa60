#pragma once
#include <cstdint>

#include "tessaphon/tssn/clip.hpp"

namespace tessaphon::tssn {

// The value of each shape halfway through a fade.
inline constexpr float kFadeShapeMidpoints[] = {0.5f, 0.70710677f, 0.5f, 0.125f, 0.875f};

// A fade curve at `position` of `length`, from 0 at its silent end to 1 at its full end.
float fade_curve_value(FadeShape shape, float curvature, std::int64_t position, std::int64_t length);

// The linear gain factor of a clip at `position` samples from its start: gain, envelope and both
// fades. Runs on the audio thread: allocates nothing and takes no lock.
float clip_gain_at(const Clip& clip, std::int64_t position);

// The curvature with which the fade passes through `value` at its middle.
float curvature_for_midpoint(const Fade& fade, float value);

}  // namespace tessaphon::tssn

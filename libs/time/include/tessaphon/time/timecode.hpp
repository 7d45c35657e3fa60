#pragma once
#include <cstdint>

#include "tessaphon/time/frame_rate.hpp"

namespace tessaphon::time {

// Timecode as four magnitudes and a sign. Hours are not wrapped at 24; nothing is range-checked.
struct TimecodeFields {
  std::int64_t hours = 0;
  std::int64_t minutes = 0;
  std::int64_t seconds = 0;
  std::int64_t frames = 0;
  bool negative = false;
  friend bool operator==(const TimecodeFields&, const TimecodeFields&) = default;
};

// Conversions between samples and frames are exact (128-bit products). A position belongs to the
// frame that holds it (rounded down); a frame starts at its first whole sample (rounded up), so
// samples_to_frames(frames_to_samples(f)) == f whenever the sample rate is at least the frame rate.

// Whole frames; 0 when the rate is 0 or the frame count does not fit in 64 bits.
std::int64_t samples_to_frames(FrameRate fr, std::int64_t samples, std::uint32_t rate);
// First sample of the frame, saturated; 0 when the rate is 0.
std::int64_t frames_to_samples(FrameRate fr, std::int64_t frames, std::uint32_t rate);

// Drop-frame rates skip the labels ;00 and ;01 (;00 to ;03 at 59.94) at the start of every
// minute except each tenth.
TimecodeFields frames_to_timecode(std::int64_t frames, FrameRate fr);
// Fields carry over as they stand (frames past the second roll into it); saturated.
std::int64_t timecode_to_frames(const TimecodeFields& fields, FrameRate fr);
std::int64_t timecode_to_samples(const TimecodeFields& fields, FrameRate fr, std::uint32_t rate);

}  // namespace tessaphon::time

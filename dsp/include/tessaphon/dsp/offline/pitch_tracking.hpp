#pragma once
// Monophonic pitch tracking: overlapping frames, each loud frame's fundamental found by the YIN
// difference method, and a note for every run of at least three frames on one note number.
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace tessaphon::dsp {

struct DetectedNote {
  std::int64_t start = 0;  // sample offsets into the analysed audio
  std::int64_t end = 0;
  std::uint8_t note = 0;
  std::uint8_t velocity = 0;
  friend bool operator==(const DetectedNote&, const DetectedNote&) = default;
};

// The fundamental of one frame between `lowest` and `highest` Hz, or none when no lag's
// normalised difference falls below `threshold`.
std::optional<float> detect_pitch_yin(std::span<const float> frame, float rate, float lowest, float highest,
                                      float threshold);

// The notes of `samples` in time order; a rate that is not a positive finite number counts as
// 48 kHz.
std::vector<DetectedNote> track_pitch_notes(std::span<const float> samples, float rate);

}  // namespace tessaphon::dsp

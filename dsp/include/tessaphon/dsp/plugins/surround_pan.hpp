#pragma once
// The constant-power surround panning law: a position on the panner square becomes one gain per
// speaker of a layout of up to 16 speakers. Pure functions, safe on the audio thread.
#include <array>
#include <span>

namespace tessaphon::dsp {

inline constexpr std::size_t kMaxPanSpeakers = 16;

struct SpeakerPosition {
  float azimuth = 0.0f;    // degrees; 0 ahead, positive to the right, ±180 behind
  float elevation = 0.0f;  // degrees above ear level
  bool is_lfe = false;     // takes no part in panning
  friend bool operator==(const SpeakerPosition&, const SpeakerPosition&) = default;
};

struct SurroundSource {
  float x = 0.0f;           // left (-1) to right (1)
  float y = 1.0f;           // back (-1) to front (1)
  float z = 0.0f;           // height 0..1
  float divergence = 0.0f;  // how far a source at the edge still spreads, 0..1
  float center = 1.0f;      // share of the centre speaker's energy that stays there, 0..1
  friend bool operator==(const SurroundSource&, const SurroundSource&) = default;
};

using SpeakerEnergies = std::array<float, kMaxPanSpeakers>;

// Zeroes `gains`, then gives entry k (k < 16) the gain of speaker k of the first 16.
void surround_pan_gains(std::span<const SpeakerPosition> layout, const SurroundSource& source,
                           std::span<float> gains);

// Where on the speaker circle the square position (x, y) sounds, in degrees within ±180.
float warp_surround_azimuth(std::span<const SpeakerPosition> layout, float x, float y);

// Adds `weight` of energy at `azimuth` to the one or two nearest speakers of layer 0 (ear level)
// or 1 (height); false, adding nothing, when the layer has no speaker.
bool pan_between_speakers(std::span<const SpeakerPosition> layout, int layer, SpeakerEnergies& energies,
                             float azimuth, float weight);

struct SquarePoint {
  float x = 0.0f;
  float y = 0.0f;
  friend bool operator==(const SquarePoint&, const SquarePoint&) = default;
};

// The point on the edge of the square whose warped azimuth is `azimuth`.
SquarePoint surround_position_for_azimuth(std::span<const SpeakerPosition> layout, float azimuth);

}  // namespace tessaphon::dsp

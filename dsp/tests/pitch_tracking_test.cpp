// Pitch tracking on generated tones.
#include "tessaphon/dsp/offline/pitch_tracking.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace tessaphon::dsp {
namespace {

std::vector<float> sine(double hz, double amplitude, double seconds, double rate = 48000.0) {
  std::vector<float> out(static_cast<std::size_t>(seconds * rate));
  for (std::size_t i = 0; i < out.size(); ++i)
    out[i] = static_cast<float>(amplitude * std::sin(2.0 * std::numbers::pi * hz * static_cast<double>(i) / rate));
  return out;
}

TEST(PitchTracking, SteadyTonesGiveOneNoteWithLoudnessAsVelocity) {
  struct Case {
    double hz;
    double amplitude;
    int note;  // -1: no note
    int velocity;
  };
  const Case cases[] = {
      {440.0, 0.5, 69, 101},   {440.0, 0.75, 69, 127}, {440.0, 0.1 * std::sqrt(2.0), 69, 57},
      {440.0, 0.012, -1, 0},   // RMS below the gate
      {40.0, 0.5, -1, 0},      // below the lowest pitch searched
      {2000.0, 0.5, 83, 101},  // above the highest: found an octave low
      {3000.0, 0.5, 90, 101},
  };
  for (const Case& c : cases) {
    const auto notes = track_pitch_notes(sine(c.hz, c.amplitude, 1.0), 48000.0f);
    if (c.note < 0) {
      EXPECT_TRUE(notes.empty()) << c.hz << " Hz at " << c.amplitude;
      continue;
    }
    ASSERT_EQ(notes.size(), 1u) << c.hz << " Hz at " << c.amplitude;
    EXPECT_EQ(notes[0], (DetectedNote{0, 48000, static_cast<std::uint8_t>(c.note), static_cast<std::uint8_t>(c.velocity)}))
        << c.hz << " Hz";
  }
}

TEST(PitchTracking, GlidesShortRunsAndShortInputGiveNoNotes) {
  // A glide fast enough that the rounded note number changes every frame (a hop is 552 samples).
  std::vector<float> glide(48000);
  double phase = 0.0;
  for (std::size_t i = 0; i < glide.size(); ++i) {
    const double hz = 200.0 * std::exp2(static_cast<double>(i) / 552.0 / 12.0 * 1.5);
    phase += 2.0 * std::numbers::pi * hz / 48000.0;
    glide[i] = static_cast<float>(0.5 * std::sin(phase));
  }
  EXPECT_TRUE(track_pitch_notes(glide, 48000.0f).empty());
  EXPECT_TRUE(track_pitch_notes(sine(440.0, 0.5, 2207.0 / 48000.0), 48000.0f).empty());
  // A bad rate counts as 48 kHz.
  EXPECT_EQ(track_pitch_notes(sine(440.0, 0.5, 1.0), NAN).size(), 1u);
}

TEST(PitchTracking, YinFindsTheFundamentalOfOneFrame) {
  const auto frame = sine(220.0, 0.5, 2208.0 / 48000.0);
  const auto found = detect_pitch_yin(frame, 48000.0f, 50.0f, 1600.0f, 0.15f);
  ASSERT_TRUE(found);
  EXPECT_NEAR(*found, 220.0f, 0.5f);
  EXPECT_FALSE(detect_pitch_yin(std::vector<float>(2208, 0.0f), 48000.0f, 50.0f, 1600.0f, 0.15f));
  EXPECT_FALSE(detect_pitch_yin(std::vector<float>(64, 0.5f), 48000.0f, 50.0f, 1600.0f, 0.15f));  // too short
}

}  // namespace
}  // namespace tessaphon::dsp

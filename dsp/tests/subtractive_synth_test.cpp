#include "plugins/subtractive_synth.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "tessaphon/base/testing/counting_allocator.hpp"
#include "tone_measure.hpp"

namespace tessaphon::dsp {
namespace {

using Audio = std::vector<std::vector<float>>;

SubtractiveSynthPlugin prepared() {
  SubtractiveSynthPlugin s;
  s.prepare(512, 2, 48000.0f);
  return s;
}

Audio run(SubtractiveSynthPlugin& s, std::size_t frames, std::size_t channels = 2) {
  Audio out(channels, std::vector<float>(frames, 0.7f));
  s.process(out, frames);
  return out;
}

std::size_t first_sounding(const std::vector<float>& x) {
  for (std::size_t i = 0; i < x.size(); ++i)
    if (x[i] != 0.0f) return i;
  return x.size();
}

TEST(SubtractiveSynth, NotesStartAtTheirOffsetAndLateOnesOnTheLastSample) {
  struct Case {
    std::size_t offset, frames, first;
  };
  const Case cases[] = {{0, 256, 0}, {100, 256, 100}, {900, 256, 255}};
  for (const Case c : cases) {
    auto s = prepared();
    s.note_on(c.offset, 60, 100);
    const auto out = run(s, c.frames);
    EXPECT_EQ(first_sounding(out[0]), c.first) << c.offset;
    EXPECT_EQ(out[0], out[1]);
  }
}

TEST(SubtractiveSynth, ASineNotePlaysItsPitch) {
  auto s = prepared();
  s.set_param("osc1_wave", 2);
  s.set_param("osc2_wave", 2);
  s.set_param("osc2_detune", 0);
  s.set_param("cutoff", 20000);
  s.set_param("filter_env_amount", 0);
  s.set_param("osc_mix", 0);
  s.note_on(0, 69, 127);
  const auto out = run(s, 9600);
  // Sustain 0.7 × 0.3 × the level's -6 dB.
  EXPECT_NEAR(component(out[0], 440.0), 0.7 * 0.3 * 0.501, 0.005);
  EXPECT_LT(component(out[0], 470.0), 0.001);
}

TEST(SubtractiveSynth, TheSeventeenthNoteStealsReleasedThenQuietestHeld) {
  auto s = prepared();
  s.set_param("amp_attack", 5000);
  for (std::uint8_t n = 0; n < 16; ++n) s.note_on(n, static_cast<std::uint8_t>(40 + n), 100);
  run(s, 64);
  s.note_on(0, 90, 100);
  run(s, 1);
  EXPECT_EQ(s.voices()[15].note, 90) << "the held voice with the lowest level";

  s.note_off(0, 43);
  run(s, 8);
  s.note_on(0, 91, 100);
  run(s, 1);
  EXPECT_EQ(s.voices()[3].note, 91) << "the released voice goes first";
}

TEST(SubtractiveSynth, TheSameNoteReusesItsVoiceFromItsCurrentLevel) {
  auto s = prepared();
  s.note_on(0, 60, 100);
  run(s, 2400);
  const float level = s.voices()[0].amp_level;
  s.note_off(0, 60);
  run(s, 10);
  s.note_on(0, 60, 100);
  run(s, 1);
  EXPECT_EQ(s.voices()[0].amp_stage, 1);
  EXPECT_GT(s.voices()[0].amp_level, 0.5f * level)
      << "the attack starts from where the release was";
  EXPECT_EQ(s.voices()[1].amp_stage, 0);
}

TEST(SubtractiveSynth, ThePedalHoldsReleasedNotes) {
  enum Release { kPedalUp, kResetControllers };
  for (const Release how : {kPedalUp, kResetControllers}) {
    auto s = prepared();
    s.midi_message(0, pack_midi_message(0xB0, 64, 127));
    s.note_on(0, 60, 100);
    s.note_off(100, 60);
    run(s, 512);
    EXPECT_NE(s.voices()[0].amp_stage, 4);
    EXPECT_TRUE(s.voices()[0].sustained);
    if (how == kPedalUp)
      s.midi_message(0, pack_midi_message(0xB0, 64, 0));
    else
      s.midi_message(0, pack_midi_message(0xB0, 121, 0));
    run(s, 4);
    EXPECT_EQ(s.voices()[0].amp_stage, 4) << how;
    EXPECT_FALSE(s.voices()[0].sustained);
  }
}

TEST(SubtractiveSynth, PitchBendCoversTwoSemitones) {
  auto s = prepared();
  s.set_param("osc1_wave", 2);
  s.set_param("osc2_wave", 2);
  s.set_param("osc2_detune", 0);
  s.set_param("cutoff", 20000);
  s.set_param("filter_env_amount", 0);
  s.midi_message(0, pack_midi_message(0xE0, 0x7F, 0x7F));  // nearly full up
  s.note_on(0, 69, 127);
  const auto out = run(s, 9600);
  const double up = 440.0 * std::exp2(((16383.0 - 8192.0) / 8192.0) * 2.0 / 12.0);
  EXPECT_GT(component(out[0], up), 10.0 * component(out[0], 440.0));
}

TEST(SubtractiveSynth, AFullQueueDropsStartsButKeepsEnds) {
  auto s = prepared();
  s.note_on(0, 60, 100);
  run(s, 8);
  for (int i = 0; i < 512; ++i) s.note_on(1, 61, 100);
  s.note_on(2, 62, 100);  // the 513th: dropped
  s.note_on(3, 60, 0);    // ends note 60 although the queue is full
  run(s, 8);
  for (const auto& v : s.voices()) {
    EXPECT_NE(v.note, 62);
    if (v.note == 60) {
      EXPECT_EQ(v.amp_stage, 4);
    }
  }
}

TEST(SubtractiveSynth, PrepareAndResetDropQueuedNotes) {
  for (const bool use_prepare : {true, false}) {
    auto s = prepared();
    s.note_on(0, 60, 100);
    if (use_prepare)
      s.prepare(512, 2, 44100.0f);
    else
      s.reset();
    const auto out = run(s, 64);
    EXPECT_EQ(first_sounding(out[0]), 64u);
  }
}

TEST(SubtractiveSynth, GlideStartsFromThePreviousNote) {
  struct Case {
    float glide;
    bool glides;
  };
  for (const Case c : {Case{100.0f, true}, Case{0.4f, false}}) {
    auto s = prepared();
    s.set_param("glide", c.glide);
    s.set_param("amp_release", 1);
    s.note_on(0, 57, 100);
    s.note_off(10, 57);
    run(s, 4800);
    s.note_on(0, 69, 100);
    run(s, 1);
    const float hz = s.voices()[0].current_hz;
    if (c.glides) {
      EXPECT_LT(hz, 230.0f);
      EXPECT_GT(hz, 219.0f);
    } else {
      EXPECT_FLOAT_EQ(hz, 440.0f);
    }
  }
}

TEST(SubtractiveSynth, ExtremeSettingsStayFinite) {
  auto s = prepared();
  s.prepare(512, 2, 44100.0f);
  s.set_param("resonance", 100);
  s.set_param("cutoff", 20000);
  s.set_param("filter_env_amount", 100);
  s.set_param("osc1_wave", 1);
  s.midi_message(0, pack_midi_message(0xE0, 0x7F, 0x7F));
  for (std::uint8_t n = 100; n < 128; ++n) s.note_on(0, n, 127);
  const auto out = run(s, 4096);
  for (const float x : out[0]) ASSERT_TRUE(std::isfinite(x));
}

TEST(SubtractiveSynth, PlayingAndQueuingAllocateNothing) {
  auto s = prepared();
  Audio out(2, std::vector<float>(512));
  std::size_t allocations = 0;
  {
    base::testing::AllocationCounter scope;
    for (int i = 0; i < 600; ++i)
      s.note_on(static_cast<std::size_t>(i), static_cast<std::uint8_t>(i % 128), 100);
    s.midi_message(3, pack_midi_message(0xE0, 0, 0x50));
    s.note_on(4, 5, 0);
    s.all_notes_off();
    for (int i = 0; i < 3; ++i) s.process(out, 512);
    allocations = scope.count();
  }
  EXPECT_EQ(allocations, 0u);
}

}  // namespace
}  // namespace tessaphon::dsp

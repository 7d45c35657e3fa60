#include "plugins/drum_synth.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "tessaphon/base/testing/counting_allocator.hpp"

namespace tessaphon::dsp {
namespace {

using Audio = std::vector<std::vector<float>>;

DrumSynthPlugin prepared(std::size_t channels = 2) {
  DrumSynthPlugin d;
  d.prepare(512, channels, 48000.0f);
  return d;
}

Audio run(DrumSynthPlugin& d, std::size_t channels, std::size_t frames) {
  Audio out(channels, std::vector<float>(frames, 0.3f));
  d.process(out, frames);
  return out;
}

float peak(const std::vector<float>& x, std::size_t from, std::size_t to) {
  float p = 0.0f;
  for (std::size_t i = from; i < to && i < x.size(); ++i) p = std::max(p, std::abs(x[i]));
  return p;
}

float c_of(double seconds) {
  return static_cast<float>(std::exp(-6.9077554 / (seconds * 48000.0)));
}

TEST(DrumSynth, NotesPickTheirSoundAndOthersAreIgnored) {
  struct Case {
    std::uint8_t note;
    std::int32_t kind;
    float freq_end;
  };
  const Case cases[] = {{36, 0, 48}, {40, 1, 185}, {39, 2, 0},   {44, 3, 0},
                        {46, 4, 0},  {45, 5, 110}, {50, 5, 196}, {57, 6, 0},
                        {59, 7, 0},  {34, -1, 0},  {60, -1, 0}};
  for (const Case c : cases) {
    auto d = prepared();
    d.note_on(0, c.note, 100);
    run(d, 2, 1);
    EXPECT_EQ(d.voices()[0].kind, c.kind) << static_cast<int>(c.note);
    if (c.kind >= 0) {
      EXPECT_FLOAT_EQ(d.voices()[0].freq_end, c.freq_end) << static_cast<int>(c.note);
    }
  }
}

TEST(DrumSynth, KickTuneMovesBothEndsOfTheGlide) {
  auto d = prepared();
  d.set_param("kick_tune", 12.0f);
  d.note_on(0, 36, 100);
  run(d, 2, 1);
  EXPECT_FLOAT_EQ(d.voices()[0].freq_start, 340.0f);
  EXPECT_FLOAT_EQ(d.voices()[0].freq_end, 96.0f);
}

TEST(DrumSynth, TheTwentyFifthHitStealsTheEarliest) {
  auto d = prepared();
  for (std::size_t i = 0; i < 24; ++i) d.note_on(i, 49, 100);  // long crashes
  d.note_on(30, 36, 100);
  run(d, 2, 64);
  EXPECT_EQ(d.voices()[0].kind, 0) << "the first crash gave way to the kick";
  EXPECT_EQ(d.voices()[0].age, 25u);
  for (std::size_t v = 1; v < 24; ++v) EXPECT_EQ(d.voices()[v].kind, 6) << v;
}

TEST(DrumSynth, AClosedHatChokesOpenHatsButOpenHatsDoNotChokeEachOther) {
  auto d = prepared();
  d.note_on(0, 46, 100);
  d.note_on(10, 46, 100);
  run(d, 2, 64);
  EXPECT_FLOAT_EQ(d.voices()[0].coeff_a, c_of(0.6)) << "the second open hat left the first alone";
  d.note_on(0, 42, 100);
  run(d, 2, 1);
  EXPECT_FLOAT_EQ(d.voices()[0].coeff_a, c_of(0.015));
  EXPECT_FLOAT_EQ(d.voices()[1].coeff_b, c_of(0.015));
  EXPECT_FLOAT_EQ(d.voices()[2].coeff_a, c_of(0.08)) << "the closed hat keeps its own decay";
}

TEST(DrumSynth, TheClapBurstsThreeTimesElevenMillisecondsApart) {
  auto d = prepared();
  d.note_on(0, 39, 127);
  for (const std::size_t burst : {0u, 528u, 1056u}) {
    if (burst > 0) run(d, 1, burst - d.voices()[0].elapsed);
    run(d, 1, 1);
    EXPECT_FLOAT_EQ(d.voices()[0].env_a, c_of(0.025)) << "a new burst at " << burst;
  }
  EXPECT_FLOAT_EQ(d.voices()[0].env_b, c_of(0.25)) << "the tail starts with the third burst";
}

TEST(DrumSynth, NoteOffsAndZeroVelocitiesChangeNothing) {
  auto a = prepared();
  auto b = prepared();
  a.note_on(0, 38, 100);
  b.note_on(0, 38, 100);
  b.note_off(10, 38);
  b.note_on(20, 36, 0);
  EXPECT_EQ(run(a, 2, 512), run(b, 2, 512));
}

TEST(DrumSynth, EveryOutputCarriesHalfTheVoicesAtTheLevel) {
  auto d = prepared(3);
  d.set_param("level", 0.0f);
  d.reset();
  d.note_on(0, 36, 127);
  const auto out = run(d, 3, 256);
  EXPECT_EQ(out[0], out[1]);
  EXPECT_EQ(out[0], out[2]);
  // Frame 0: the glide has moved once; the tone at full envelope plus the kick's noise burst.
  EXPECT_GT(peak(out[0], 0, 256), 0.3f);
  EXPECT_LE(peak(out[0], 0, 256), 0.5f * 1.5f);
}

TEST(DrumSynth, AllNotesOffSilencesWithinThirtyMilliseconds) {
  auto d = prepared();
  for (const std::uint8_t n : {36, 38, 46, 49, 51}) d.note_on(0, n, 127);
  run(d, 2, 2400);
  d.all_notes_off();
  const auto out = run(d, 2, 4800);
  EXPECT_GT(peak(out[0], 0, 100), 0.01f);
  EXPECT_LT(peak(out[0], 1440, 4800), 0.001f * peak(out[0], 0, 100) + 1e-6f);
}

TEST(DrumSynth, WithoutChannelsTheVoicesStillRun) {
  DrumSynthPlugin d;
  d.note_on(0, 36, 100);
  Audio none;
  d.process(none, 100);
  EXPECT_EQ(d.voices()[0].elapsed, 100u);
  EXPECT_EQ(d.tail(), 96000u) << "the cymbal's 2 s";
}

TEST(DrumSynth, PlayingAndQueuingAllocateNothing) {
  auto d = prepared();
  Audio out(2, std::vector<float>(512));
  std::size_t allocations = 0;
  {
    base::testing::AllocationCounter scope;
    for (int i = 0; i < 600; ++i)
      d.note_on(static_cast<std::size_t>(i), static_cast<std::uint8_t>(35 + i % 25), 100);
    d.all_notes_off();
    for (int i = 0; i < 3; ++i) d.process(out, 512);
    allocations = scope.count();
  }
  EXPECT_EQ(allocations, 0u);
}

}  // namespace
}  // namespace tessaphon::dsp

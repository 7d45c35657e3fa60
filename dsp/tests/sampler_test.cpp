#include "plugins/sampler.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "tessaphon/base/testing/counting_allocator.hpp"
#include "tessaphon/dsp/plugins/plugin_factory.hpp"

namespace tessaphon::dsp {
namespace {

using Audio = std::vector<std::vector<float>>;

std::shared_ptr<const SampleSource> constant_sample(std::size_t channels, std::size_t frames,
                                                    float rate = 48000.0f) {
  Audio data(channels);
  for (std::size_t c = 0; c < channels; ++c)
    data[c].assign(frames, 0.25f * static_cast<float>(c + 1));
  return std::make_shared<const SampleSource>(std::move(data), rate);
}

// A sampler at 48 kHz on `outputs` channels whose notes reach full level within five frames.
std::unique_ptr<SamplerPlugin> instant_sampler(std::size_t outputs,
                                               std::shared_ptr<const SampleSource> sample) {
  auto s = std::make_unique<SamplerPlugin>();
  s->prepare(512, outputs, 48000.0f);
  s->set_param("attack", 0.1f);
  s->set_param("velocity", 0.0f);
  s->load_sample(std::move(sample));
  return s;
}

Audio block(std::size_t channels, std::size_t frames) {
  return Audio(channels, std::vector<float>(frames, 0.9f));
}

std::size_t first_sounding(const std::vector<float>& x) {
  for (std::size_t i = 0; i < x.size(); ++i)
    if (x[i] != 0.0f) return i;
  return x.size();
}

TEST(Sampler, NotesStartAtTheirFrameAndLateOnesOnTheLastFrame) {
  struct Case {
    std::size_t offset;
    std::size_t frames;
    std::size_t first;
  };
  const Case cases[] = {{0, 512, 0}, {100, 512, 100}, {511, 512, 511}, {5000, 512, 511}, {7, 1, 0}};
  for (const Case c : cases) {
    auto s = instant_sampler(1, constant_sample(1, 48000));
    s->note_on(c.offset, 60, 100);
    auto out = block(1, c.frames);
    s->process(out, c.frames);
    EXPECT_EQ(first_sounding(out[0]), c.first) << "offset " << c.offset;
    // 0.1 ms of attack is 4.8 frames at 48 kHz: the first frame reaches 1/4.8 of full level.
    EXPECT_FLOAT_EQ(out[0][c.first], 0.25f / 4.8f) << "offset " << c.offset;
  }
}

TEST(Sampler, EventsOfAnEmptyBlockStillTakeEffect) {
  auto s = instant_sampler(1, constant_sample(1, 48000));
  s->note_on(3, 60, 100);
  Audio none(1);
  s->process(none, 0);
  EXPECT_EQ(s->voices()[0].stage, 1);
  EXPECT_EQ(s->voices()[0].note, 60);
}

TEST(Sampler, PitchFollowsKeyTrackingTransposeAndRates) {
  struct Case {
    float sample_rate;
    std::uint8_t note;
    float key_track, transpose, fine;
    double increment;
  };
  const Case cases[] = {
      {44100, 72, 1, 0, 0, 2.0 * 44100.0 / 48000.0},
      {48000, 48, 1, 0, 0, 0.5},
      {48000, 84, 0, 0, 0, 1.0},   // without key tracking every note plays at the root
      {48000, 84, 0, 12, 0, 2.0},  // shifted only by transpose
      {48000, 60, 1, 0, 100, std::exp2(1.0 / 12.0)},
      {1536000, 127, 1, 48, 0, 256.0},  // capped
  };
  for (const Case c : cases) {
    auto s = instant_sampler(1, constant_sample(1, 1000, c.sample_rate));
    s->set_param("key_track", c.key_track);
    s->set_param("transpose", c.transpose);
    s->set_param("fine_tune", c.fine);
    s->note_on(0, c.note, 100);
    auto out = block(1, 1);
    s->process(out, 1);
    EXPECT_NEAR(s->voices()[0].increment, c.increment, 1e-9) << static_cast<int>(c.note);
  }
}

TEST(Sampler, ZonesAcceptReversedLimits) {
  auto s = instant_sampler(1, constant_sample(1, 48000));
  s->set_param("key_low", 100);
  s->set_param("key_high", 20);
  s->set_param("vel_low", 90);
  s->set_param("vel_high", 30);
  struct Case {
    std::uint8_t note, velocity;
    bool plays;
  };
  const Case cases[] = {{10, 60, false},  {20, 60, true},  {100, 60, true},
                        {101, 60, false}, {50, 29, false}, {50, 91, false}};
  for (const Case c : cases) {
    s->reset();
    s->note_on(0, c.note, c.velocity);
    auto out = block(1, 4);
    s->process(out, 4);
    EXPECT_EQ(out[0][3] != 0.0f, c.plays)
        << static_cast<int>(c.note) << "/" << static_cast<int>(c.velocity);
  }
}

TEST(Sampler, GateReleasesARepeatedNoteAndOneShotIgnoresNoteOffs) {
  auto gate = instant_sampler(1, constant_sample(1, 48000));
  gate->note_on(0, 60, 100);
  gate->note_on(10, 60, 100);
  auto out = block(1, 20);
  gate->process(out, 20);
  EXPECT_EQ(gate->voices()[0].stage, 4) << "the older voice of the note releases";
  EXPECT_TRUE(gate->voices()[1].held);
  gate->note_off(0, 60);
  gate->process(out, 20);
  EXPECT_EQ(gate->voices()[1].stage, 4);

  auto shot = instant_sampler(1, constant_sample(1, 48000));
  shot->set_param("play_mode", 1);
  shot->note_on(0, 60, 100);
  shot->note_on(10, 60, 100);
  shot->note_off(15, 60);
  shot->process(out, 20);
  for (int v = 0; v < 2; ++v) {
    EXPECT_NE(shot->voices()[v].stage, 4) << v;
    EXPECT_NE(shot->voices()[v].stage, 0) << v;
    EXPECT_FALSE(shot->voices()[v].held);
  }
  shot->all_notes_off();
  shot->process(out, 20);
  EXPECT_EQ(shot->voices()[0].stage, 4) << "all notes off releases one-shot voices";
}

TEST(Sampler, TheThirtyThirdNoteStealsReleasedVoicesFirstThenTheQuietestHeld) {
  auto s = instant_sampler(1, constant_sample(1, 480000));
  s->set_param("attack", 5000.0f);  // the level grows with the time since the note started
  for (std::uint8_t n = 0; n < 32; ++n) s->note_on(n, static_cast<std::uint8_t>(20 + n), 100);
  auto out = block(1, 64);
  s->process(out, 64);
  s->note_on(0, 100, 100);
  s->process(out, 64);
  EXPECT_EQ(s->voices()[31].note, 100) << "all held: the held voice with the lowest level";

  s->note_off(0, 25);  // voice 5, louder than most, is released
  s->process(out, 64);
  s->note_on(0, 101, 100);
  s->process(out, 64);
  EXPECT_EQ(s->voices()[5].note, 101) << "a released voice goes before any held one";
}

TEST(Sampler, LoopsWrapByTheOvershootAndReflect) {
  // 100 frames, the loop given reversed (80 % to 20 %), an increment of 1.5 frames.
  auto sampler_with = [](float mode) {
    auto s = instant_sampler(1, constant_sample(1, 100, 72000.0f));
    s->set_param("loop_mode", mode);
    s->set_param("loop_start", 80);
    s->set_param("loop_end", 20);
    s->note_on(0, 60, 100);
    return s;
  };
  auto out = block(1, 54);
  auto forward = sampler_with(1);
  forward->process(out, 54);  // 54 × 1.5 = 81 → 20 + fmod(61, 60)
  EXPECT_NEAR(forward->voices()[0].position, 21.0, 1e-4);
  EXPECT_TRUE(forward->voices()[0].forward);

  auto ping = sampler_with(2);
  ping->process(out, 54);
  EXPECT_NEAR(ping->voices()[0].position, 79.0, 1e-4);
  EXPECT_FALSE(ping->voices()[0].forward);
  auto more = block(1, 40);
  ping->process(more, 40);  // back by 60 frames: 19 → reflected at 20 to 21
  EXPECT_NEAR(ping->voices()[0].position, 21.0, 1e-4);
  EXPECT_TRUE(ping->voices()[0].forward);
  auto long_run = block(1, 4800);
  ping->process(long_run, 4800);
  EXPECT_NE(ping->voices()[0].stage, 0) << "a looping voice never runs off the end";
}

TEST(Sampler, WithoutAUsableLoopTheVoiceEndsAtTheSampleEnd) {
  struct Case {
    float loop_start, loop_end, start;
  };
  const Case cases[] = {{50, 50.5f, 0}, {10, 40, 60}, {0, 50, 60}};
  for (const Case c : cases) {
    auto s = instant_sampler(1, constant_sample(1, 100));
    s->set_param("loop_mode", 1);
    s->set_param("loop_start", c.loop_start);
    s->set_param("loop_end", c.loop_end);
    s->set_param("start", c.start);
    s->note_on(0, 60, 100);
    auto out = block(1, 120);
    s->process(out, 120);
    EXPECT_FALSE(s->voices()[0].looping)
        << c.loop_start << ".." << c.loop_end << " from " << c.start;
    EXPECT_EQ(s->voices()[0].stage, 0);
    EXPECT_EQ(out[0][119], 0.0f);
  }
}

TEST(Sampler, AMonoSampleFeedsEveryOutputAndMissingChannelsStaySilent) {
  auto mono = instant_sampler(3, constant_sample(1, 1000));
  mono->note_on(0, 60, 127);
  auto out = block(3, 8);
  mono->process(out, 8);
  for (std::size_t c = 0; c < 3; ++c) EXPECT_FLOAT_EQ(out[c][7], 0.25f) << c;

  auto stereo = instant_sampler(4, constant_sample(2, 1000));
  stereo->note_on(0, 60, 127);
  auto four = block(4, 8);
  stereo->process(four, 8);
  EXPECT_FLOAT_EQ(four[0][7], 0.25f);
  EXPECT_FLOAT_EQ(four[1][7], 0.5f);
  EXPECT_EQ(four[2], std::vector<float>(8, 0.0f));
  EXPECT_EQ(four[3], std::vector<float>(8, 0.0f));
}

TEST(Sampler, WithoutASampleNotesAreIgnoredAndTheOutputIsSilent) {
  auto s = instant_sampler(2, nullptr);
  s->note_on(0, 60, 100);
  auto out = block(2, 16);
  s->process(out, 16);
  EXPECT_EQ(out, Audio(2, std::vector<float>(16, 0.0f)));
  auto empty = instant_sampler(2, std::make_shared<const SampleSource>(Audio{}, 48000.0f));
  empty->note_on(0, 60, 100);
  empty->process(out, 16);
  EXPECT_EQ(empty->voices()[0].stage, 0);
  EXPECT_EQ(s->tail(), 7200u) << "150 ms of release";
}

TEST(Sampler, AZeroVelocityNoteOnEndsTheNoteEvenFromAFullQueue) {
  auto s = instant_sampler(1, constant_sample(1, 48000));
  s->note_on(0, 60, 100);
  auto out = block(1, 8);
  s->process(out, 8);
  for (int i = 0; i < 512; ++i) s->note_on(1, 61, 100);  // fills the queue
  s->note_on(2, 60, 0);
  s->process(out, 8);
  EXPECT_EQ(s->voices()[0].stage, 4) << "the note was released, not left hanging";
}

TEST(Sampler, NothingIsAllocatedPlayingLoopingOrQueuing) {
  auto s = instant_sampler(2, constant_sample(2, 4800));
  s->set_param("loop_mode", 2);
  auto out = block(2, 512);
  auto sample = constant_sample(1, 100);
  std::size_t allocations = 0;
  {
    base::testing::AllocationCounter scope;
    for (int i = 0; i < 600; ++i)
      s->note_on(static_cast<std::size_t>(i), static_cast<std::uint8_t>(i % 128), 100);
    s->note_off(5, 3);
    s->note_on(5, 3, 0);
    s->all_notes_off();
    for (int i = 0; i < 4; ++i) s->process(out, 512);
    s->load_sample(sample);
    s->set_param("root_note", 50);
    s->note_on(0, 50, 90);
    s->process(out, 512);
    allocations = scope.count();
  }
  EXPECT_EQ(allocations, 0u);
}

TEST(Sampler, TheFactoryMakesItAndItKeepsTheSample) {
  auto p = create_builtin_plugin("sampler");
  ASSERT_NE(p, nullptr);
  auto sample = constant_sample(1, 10);
  EXPECT_TRUE(p->load_sample(sample));
  EXPECT_EQ(sample.use_count(), 2);
  EXPECT_TRUE(p->load_sample(nullptr));
  EXPECT_EQ(sample.use_count(), 1) << "the previous sample is let go";
}

}  // namespace
}  // namespace tessaphon::dsp

#include "tessaphon/dsp/offline/loudness.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "tessaphon/base/testing/counting_allocator.hpp"

namespace tessaphon::dsp {
namespace {

using Channels = std::vector<std::vector<float>>;

std::vector<float> sine(std::size_t frames, double amp = 1.0, double freq = 1000.0,
                        double rate = 48000.0) {
  std::vector<float> x(frames);
  for (std::size_t i = 0; i < frames; ++i)
    x[i] = static_cast<float>(amp * std::sin(2.0 * std::numbers::pi * freq * i / rate));
  return x;
}

LoudnessMeter measured(const Channels& audio, float rate = 48000.0f,
                       std::span<const SpeakerRole> roles = {}) {
  auto m = new_loudness_meter(audio.size(), rate, roles);
  // Fed in uneven blocks, as a bounce would.
  const std::size_t frames = audio.empty() ? 0 : audio[0].size();
  Channels block(audio.size());
  for (std::size_t start = 0; start < frames; start += 777) {
    const std::size_t n = std::min<std::size_t>(777, frames - start);
    for (std::size_t c = 0; c < audio.size(); ++c)
      block[c].assign(audio[c].begin() + start, audio[c].begin() + start + n);
    loudness_meter_process(m, block, n);
  }
  return m;
}

TEST(Loudness, FullScaleSinesReadTheirReferenceLevels) {
  const std::size_t three_s = 144000;
  struct Case {
    const char* what;
    Channels audio;
    float lufs;
  };
  const Case cases[] = {
      {"one channel of two", {sine(three_s), std::vector<float>(three_s)}, -3.01f},
      {"both channels", {sine(three_s), sine(three_s)}, 0.0f},
      {"-20 dB in both", {sine(three_s, 0.1), sine(three_s, 0.1)}, -20.0f},
      {"silence", {std::vector<float>(three_s), std::vector<float>(three_s)}, -144.0f},
  };
  for (const Case& c : cases) {
    const auto m = measured(c.audio);
    EXPECT_NEAR(integrated_loudness(m), c.lufs, 0.1f) << c.what;
  }
  EXPECT_NEAR(measured({sine(three_s, 1.0, 1000.0, 44100.0)}, 44100.0f).max_momentary, -3.01f,
              0.1f);
}

TEST(Loudness, TheRelativeGateLeavesQuietPassagesOut) {
  auto loud = sine(96000, 1.0);
  const auto quiet = sine(480000, 0.01);  // 40 dB down: below the gate
  loud.insert(loud.end(), quiet.begin(), quiet.end());
  // Ungated the mean would read about -11.5 LUFS. Gated, the 17 loud blocks and the 3 that straddle
  // the change remain: mean energy (17 + 0.75 + 0.5 + 0.25) / 20 of the loud level.
  EXPECT_NEAR(integrated_loudness(measured({loud})), -3.01f + 10.0f * std::log10(18.5f / 20.0f),
              0.03f);
}

TEST(Loudness, UnderFourHundredMillisecondsHasNoLoudnessButAPeak) {
  const auto m = measured({sine(18000, 0.5)});
  EXPECT_EQ(integrated_loudness(m), -144.0f);
  EXPECT_NEAR(m.true_peak, 0.5f, 0.01f);
  EXPECT_EQ(m.max_momentary, -144.0f);
}

TEST(Loudness, InterSamplePeaksAndNanSamples) {
  std::vector<float> pulses(4800, 0.0f);
  for (std::size_t i = 0; i < pulses.size(); i += 4) {
    pulses[i] = 1.0f;
    pulses[i + 2] = -1.0f;
  }
  EXPECT_GT(measured({pulses}).true_peak, 1.0f);

  auto with_nan = sine(48000, 0.5);
  const auto clean = measured({with_nan});
  for (std::size_t i = 0; i < with_nan.size(); i += 1000) with_nan[i] = NAN;
  with_nan[5] = INFINITY;
  const auto dirty = measured({with_nan});
  EXPECT_TRUE(std::isfinite(integrated_loudness(dirty)));
  EXPECT_NEAR(integrated_loudness(dirty), integrated_loudness(clean), 0.05f);
  EXPECT_LT(dirty.true_peak, 0.6f) << "a NaN counts as a 0 sample, a step of 0.5 at most";
}

// Each surround channel alone, measured with and without its format's speaker roles.
TEST(Loudness, SpeakerRolesWeighTheChannelsOfAnyFormat) {
  using R = SpeakerRole;
  const R five_one[] = {R::Left, R::Right, R::Centre, R::Lfe, R::LeftSurround, R::RightSurround};
  const R six_zero[] = {R::Left, R::Right, R::Centre, R::LeftSurround, R::RightSurround, R::Other};
  const R seven_one[] = {R::Left,
                         R::Right,
                         R::Centre,
                         R::Lfe,
                         R::LeftSideSurround,
                         R::RightSideSurround,
                         R::LeftSurround,
                         R::RightSurround};
  const float surround = 10.0f * std::log10(1.41f);
  struct Case {
    const char* what;
    std::span<const R> roles;
    std::size_t channels;
    std::size_t loud;
    float offset;  // from a front channel
    bool silent;
  };
  const Case cases[] = {
      {"5.1 by count: LFE left out", {}, 6, 3, 0, true},
      {"5.1 by count: Ls", {}, 6, 4, surround, false},
      {"5.1 by roles: LFE left out", five_one, 6, 3, 0, true},
      {"6.0 by count drops the surround", {}, 6, 3, 0, true},
      {"6.0 by roles keeps the surround", six_zero, 6, 3, surround, false},
      {"6.0 by roles: the rest weigh 1", six_zero, 6, 5, 0, false},
      {"7.1 by count counts the LFE", {}, 8, 3, 0, false},
      {"7.1 by roles leaves the LFE out", seven_one, 8, 3, 0, true},
      {"7.1 by roles: side surround", seven_one, 8, 5, surround, false},
      {"stereo: right", {}, 2, 1, 0, false},
  };
  const float front = integrated_loudness(measured({sine(96000, 0.5)}));
  for (const Case& c : cases) {
    Channels audio(c.channels, std::vector<float>(96000));
    audio[c.loud] = sine(96000, 0.5);
    const auto m = measured(audio, 48000.0f, c.roles);
    if (c.silent)
      EXPECT_EQ(integrated_loudness(m), -144.0f) << c.what;
    else
      EXPECT_NEAR(integrated_loudness(m), front + c.offset, 0.02f) << c.what;
    EXPECT_NEAR(m.true_peak, 0.5f, 0.01f) << c.what << ": every channel counts for the peak";
  }
}

TEST(Loudness, ProcessingNeverAllocates) {
  auto m = new_loudness_meter(2, 48000.0f);
  const Channels audio = {sine(48000), sine(48000)};
  base::testing::AllocationCounter scope;
  loudness_meter_process(m, audio, 48000);
  EXPECT_EQ(scope.count(), 0u);
}

}  // namespace
}  // namespace tessaphon::dsp

#include "tessaphon/tssn/clip.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "tessaphon/tssn/clip_gain.hpp"

using namespace tessaphon::tssn;

namespace {

Clip audio_clip(std::int64_t start, std::int64_t length) {
  Clip c;
  c.id = 1;
  c.start = start;
  c.length = length;
  c.content = {ClipContent::Kind::Audio, 5, 0, {}};
  return c;
}

}  // namespace

TEST(Clip, SanitizeBringsEveryFieldIntoRange) {
  Clip c = audio_clip(std::int64_t{1} << 50, 0);
  c.fade_in.len = 10000;
  c.fade_out.len = -4;
  c.fade_in.curvature = 3.0f;
  c.fade_out.curvature = std::nanf("");
  c.gain_db = -std::numeric_limits<float>::infinity();
  c.stretch = -2.0;
  c.content.offset = std::numeric_limits<std::int64_t>::min();
  c.sync_point = -(std::int64_t{1} << 45);
  for (int i = 0; i < 300; ++i) c.name += "\xC3\xA9";
  c.gain_env = {{500, 1.0f}, {-(std::int64_t{1} << 60), 2.0f}, {500, 3.0f}, {100, 4.0f}};
  sanitize_clip(c);
  EXPECT_EQ(c.start, kPositionLimit);
  EXPECT_EQ(c.length, 1);
  EXPECT_EQ(c.fade_in.len, 1);
  EXPECT_EQ(c.fade_out.len, 0);
  EXPECT_EQ(c.fade_in.curvature, 1.0f);
  EXPECT_EQ(c.fade_out.curvature, 0.0f);
  EXPECT_EQ(c.gain_db, 0.0f);
  EXPECT_EQ(c.stretch, 1.0);
  EXPECT_EQ(c.content.offset, -kPositionLimit);
  EXPECT_EQ(c.sync_point, -kPositionLimit);
  EXPECT_EQ(c.name.size(), 512u);
  // Clamped, then ordered by position with equal positions in their old order.
  EXPECT_EQ(c.gain_env, (std::vector<GainPoint>{{-kPositionLimit, 2.0f}, {100, 4.0f}, {500, 1.0f}, {500, 3.0f}}));

  for (const double stretch : {0.0, -0.0, std::numeric_limits<double>::infinity(), std::nan("")}) {
    Clip s = audio_clip(0, 10);
    s.stretch = stretch;
    sanitize_clip(s);
    EXPECT_EQ(s.stretch, 1.0);
  }
  Clip keep = audio_clip(0, 4000);
  keep.stretch = 0.5;
  keep.fade_in.len = 10000;
  sanitize_clip(keep);
  EXPECT_EQ(keep.stretch, 0.5);
  EXPECT_EQ(keep.fade_in.len, 4000);

  Clip midi = audio_clip(0, 10);
  midi.content.kind = ClipContent::Kind::Midi;
  midi.content.sequence.notes = {{60, 1, 1, 0, -(std::int64_t{1} << 62), 0}};
  midi.content.sequence.ctrls = {{std::int64_t{1} << 62, 0, {}, 0}};
  sanitize_clip(midi);
  EXPECT_EQ(midi.content.sequence.notes[0].start, -kPositionLimit);
  EXPECT_EQ(midi.content.sequence.notes[0].length, 1);
  EXPECT_EQ(midi.content.sequence.ctrls[0].tick, kPositionLimit);
}

TEST(Clip, SetEndKeepsAtLeastOneSampleAndDropsSyncPointsPastTheEnd) {
  Clip c = audio_clip(1000, 5000);
  c.sync_point = 900;
  c.fade_out.len = 2000;
  clip_set_end(c, 1900);
  EXPECT_EQ(c.length, 900);
  EXPECT_EQ(c.sync_point, 0);
  EXPECT_EQ(c.fade_out.len, 900);
  clip_set_end(c, -5);
  EXPECT_EQ(c.length, 1);
  EXPECT_EQ(c.start, 1000);
  c.sync_point = -3;
  clip_set_end(c, 3000);
  EXPECT_EQ(c.sync_point, 0);
}

TEST(Clip, SetStartKeepsTheMaterialInPlace) {
  struct Case { double stretch; std::int64_t move; std::int64_t offset; std::int64_t length; };
  const Case cases[] = {{2.0, 1000, 500, 9000}, {1.0, 1000, 1000, 9000}, {1.0, -100, -100, 10100}, {3.0, 1, 0, 9999}, {3.0, 2, 1, 9998}};
  for (const auto& k : cases) {
    Clip c = audio_clip(0, 10000);
    c.stretch = k.stretch;
    clip_trim_start(c, k.move);
    EXPECT_EQ(c.content.offset, k.offset) << k.stretch << " " << k.move;
    EXPECT_EQ(c.length, k.length);
    EXPECT_EQ(c.start + c.length, 10000);
  }
  Clip past = audio_clip(0, 100);
  clip_trim_start(past, 500);
  EXPECT_EQ(past.start, 99);
  EXPECT_EQ(past.length, 1);

  // The envelope stays attached to the material.
  Clip env = audio_clip(0, 1000);
  env.gain_env = {{0, -6.0f}, {200, 0.0f}};
  clip_trim_start(env, 100);
  EXPECT_EQ(env.gain_env, (std::vector<GainPoint>{{0, -3.0f}, {100, 0.0f}}));
  Clip earlier = audio_clip(0, 1000);
  earlier.gain_env = {{0, -6.0f}, {200, 0.0f}};
  clip_trim_start(earlier, -100);
  EXPECT_EQ(earlier.gain_env, (std::vector<GainPoint>{{100, -6.0f}, {300, 0.0f}}));

  // A very small stretch would push the offset far past any position the document keeps.
  Clip tiny = audio_clip(-kPositionLimit, 2 * kPositionLimit);
  tiny.length = kPositionLimit;
  tiny.stretch = 1e-9;
  clip_trim_start(tiny, 0);
  EXPECT_EQ(tiny.content.offset, kPositionLimit);
  Clip sync = audio_clip(0, 1000);
  sync.sync_point = 300;
  clip_trim_start(sync, 100);
  EXPECT_EQ(sync.sync_point, 200);
  clip_trim_start(sync, 400);
  EXPECT_EQ(sync.sync_point, 0);
}

TEST(Clip, ParsesFadeShapeNames) {
  struct Case { const char* text; std::optional<FadeShape> shape; };
  const Case cases[] = {
      {"s_curve", FadeShape::SCurve}, {"EQUAL-POWER", FadeShape::EqualPower}, {"Equal Power", FadeShape::EqualPower},
      {"equalpower", FadeShape::EqualPower}, {"lin ear", FadeShape::Linear}, {"Logarithmi", std::nullopt},
      {"cosine", std::nullopt}, {"", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_fade_shape(c.text), c.shape) << c.text;
}

TEST(ClipGain, FollowsGainEnvelopeAndFades) {
  Clip c = audio_clip(0, 1000);
  c.gain_db = -144.0f;
  EXPECT_EQ(clip_gain_at(c, 10), 0.0f);
  c.gain_db = -143.9f;
  EXPECT_GT(clip_gain_at(c, 10), 0.0f);
  c.gain_db = 60.0f;
  EXPECT_FLOAT_EQ(clip_gain_at(c, 10), 251.18864f);
  c.gain_db = 6.0f;
  c.gain_env = {{0, -6.0f}};
  EXPECT_EQ(clip_gain_at(c, 500), 1.0f);
  c.gain_env.clear();
  c.gain_db = 0.0f;
  c.fade_in = {100, FadeShape::Linear, 0.0f};
  EXPECT_EQ(clip_gain_at(c, 0), 0.0f);
  EXPECT_EQ(clip_gain_at(c, 50), 0.5f);
  EXPECT_EQ(clip_gain_at(c, 100), 1.0f);
  c.fade_in = {};
  c.fade_out = {100, FadeShape::EqualPower, 0.0f};
  EXPECT_EQ(clip_gain_at(c, 1000), 0.0f);
  EXPECT_FLOAT_EQ(clip_gain_at(c, 950), 0.70710677f);
  EXPECT_EQ(clip_gain_at(c, 900), 1.0f);
  EXPECT_EQ(clip_gain_at(c, 1200), 0.0f);

  struct Shape { FadeShape shape; float middle; };
  for (const auto& s : {Shape{FadeShape::Linear, 0.5f}, Shape{FadeShape::EqualPower, 0.70710677f}, Shape{FadeShape::SCurve, 0.5f},
                        Shape{FadeShape::Exponential, 0.125f}, Shape{FadeShape::Logarithmic, 0.875f}}) {
    EXPECT_FLOAT_EQ(fade_curve_value(s.shape, 0.0f, 50, 100), s.middle);
  }
  EXPECT_FLOAT_EQ(fade_curve_value(FadeShape::Linear, 1.0f, 50, 100), 0.9411765f);
  EXPECT_FLOAT_EQ(fade_curve_value(FadeShape::Linear, -1.0f, 50, 100), 0.05882353f);
  EXPECT_EQ(fade_curve_value(FadeShape::Linear, 7.5f, 50, 100), fade_curve_value(FadeShape::Linear, 1.0f, 50, 100));
  EXPECT_EQ(fade_curve_value(FadeShape::Linear, std::nanf(""), 50, 100), 0.5f);
  EXPECT_EQ(fade_curve_value(FadeShape::Linear, 1.0f, 0, 100), 0.0f);

  EXPECT_EQ(curvature_for_midpoint({100, FadeShape::Linear, 0.0f}, 0.5f), 0.0f);
  EXPECT_NEAR(curvature_for_midpoint({100, FadeShape::Linear, 0.0f}, 0.75f), 0.396f, 0.001f);
  EXPECT_EQ(curvature_for_midpoint({100, FadeShape::Linear, 0.0f}, 0.999f), 1.0f);
  EXPECT_EQ(curvature_for_midpoint({100, FadeShape::EqualPower, 0.0f}, 0.70710677f), 0.0f);
  EXPECT_NEAR(curvature_for_midpoint({100, FadeShape::Linear, 0.5f}, std::nanf("")), 0.5f, 1e-6f);
}

TEST(ClipGain, EnvelopeInterpolatesBetweenPoints) {
  const std::vector<GainPoint> env = {{100, -6.0f}, {300, 0.0f}, {300, 5.0f}, {400, 1.0f}};
  EXPECT_EQ(gain_env_value_at(env, 0), -6.0f);
  EXPECT_EQ(gain_env_value_at(env, 200), -3.0f);
  EXPECT_EQ(gain_env_value_at(env, 300), 0.0f);
  EXPECT_EQ(gain_env_value_at(env, 350), 3.0f);
  EXPECT_EQ(gain_env_value_at(env, 1000), 1.0f);
  const std::vector<GainPoint> wide = {{std::numeric_limits<std::int64_t>::min(), 0.0f}, {std::numeric_limits<std::int64_t>::max(), 2.0f}};
  EXPECT_NEAR(gain_env_value_at(wide, 0), 1.0f, 1e-6f);
}

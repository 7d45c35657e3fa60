#include <gtest/gtest.h>

#include <cmath>

#include "session_fixture.hpp"
#include "tessaphon/mix/clip_render.hpp"
#include "tessaphon/mix/graph_state.hpp"
#include "tessaphon/mix/offline_mixdown.hpp"

namespace tessaphon::mix {
namespace {

using namespace testing;

std::vector<std::vector<float>> render(const tssn::Session& s, const tssn::Clip& clip, std::int64_t start,
                                       std::size_t frames, std::size_t channels) {
  std::vector<std::vector<float>> out(channels, std::vector<float>(frames, 0.0f));
  render_audio_clip(s, clip, start, frames, out);
  return out;
}

TEST(ClipRender, OverlapEdgesTable) {
  auto s = tssn::new_session();
  add_constant_source(s, 1, 1, 1000, 1.0f);
  struct Case {
    std::int64_t start;
    std::int64_t length;
    std::size_t first;  // first sample written in a cycle [100, 164)
    std::size_t count;
  };
  for (const Case c : {Case{120, 10, 20, 10}, Case{0, 100, 0, 0}, Case{164, 10, 0, 0}, Case{50, 0, 0, 0},
                       Case{50, -5, 0, 0}, Case{0, 1000, 0, 64}}) {
    const auto out = render(s, audio_clip(1, 1, c.start, c.length), 100, 64, 1);
    std::size_t count = 0;
    std::size_t first = 64;
    for (std::size_t i = 0; i < 64; ++i) {
      if (out[0][i] != 0.0f) {
        ++count;
        first = std::min(first, i);
      }
    }
    EXPECT_EQ(count, c.count) << c.start << "+" << c.length;
    if (c.count > 0) EXPECT_EQ(first, c.first);
  }
}

TEST(ClipRender, ChannelsWrapAndStretchInterpolates) {
  auto s = tssn::new_session();
  add_source(s, 1, {{1.0f, 1.0f}, {2.0f, 2.0f}});
  const auto four = render(s, audio_clip(1, 1, 0, 2), 0, 2, 4);
  EXPECT_EQ(four[0][0], 1.0f);
  EXPECT_EQ(four[1][0], 2.0f);
  EXPECT_EQ(four[2][0], 1.0f);
  EXPECT_EQ(four[3][0], 2.0f);
  add_source(s, 2, {{0.0f, 1.0f, 2.0f, 3.0f}});
  auto stretched = audio_clip(2, 2, 0, 8);
  stretched.stretch = 2.0;
  const auto out = render(s, stretched, 0, 8, 1);
  EXPECT_EQ(out[0], (std::vector<float>{0.0f, 0.5f, 1.0f, 1.5f, 2.0f, 2.5f, 3.0f, 1.5f}));
  stretched.stretch = std::nan("");
  EXPECT_EQ(render(s, stretched, 0, 4, 1)[0], (std::vector<float>{0.0f, 1.0f, 2.0f, 3.0f}));
}

TEST(ClipRender, FadeOutReachesSilenceAtTheLastSample) {
  auto s = tssn::new_session();
  add_constant_source(s, 1, 1, 1000, 1.0f);
  auto clip = audio_clip(1, 1, 0, 100);
  clip.fade_out = tssn::Fade{64, tssn::FadeShape::Linear, 0.0f};
  const auto out = render(s, clip, 0, 100, 1);
  EXPECT_EQ(out[0][0], 1.0f);
  EXPECT_LT(out[0][99], 0.05f);
  for (std::size_t i = 36; i < 99; ++i) ASSERT_GE(out[0][i], out[0][i + 1]);
}

TEST(ClipEffectSettings, PrefixesDoNotLeakAndBypassHides) {
  auto s = tssn::new_session();
  s.edit.values["clip_fx.12.gain"] = -3.0;
  EXPECT_FALSE(clip_effect_settings(s, 1).has_value());
  s.edit.values["clip_fx.1.gain"] = 30.0;
  s.edit.values["clip_fx.1.eq.input_gain"] = 1.0;
  const auto settings = clip_effect_settings(s, 1);
  ASSERT_TRUE(settings.has_value());
  EXPECT_EQ(std::distance(settings->first, settings->last), 2);
  ClipEffectState state;
  apply_clip_effects(state, *settings, nullptr);
  EXPECT_EQ(state.gain_db, 24.0f);
  EXPECT_TRUE(state.eq);
  EXPECT_FALSE(state.compressor);
  s.edit.flags.insert("clip_fx.bypass.1");
  EXPECT_FALSE(clip_effect_settings(s, 1).has_value());
}

}  // namespace
}  // namespace tessaphon::mix

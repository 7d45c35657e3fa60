#include "tessaphon/dsp/offline/render.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "tessaphon/dsp/plugins/plugin_factory.hpp"

namespace tessaphon::dsp {
namespace {

using Channels = std::vector<std::vector<float>>;

const PluginDescriptor kProbeDescriptor{"probe", "Probe", "Probe", {}, PluginCategory::Other,
                                        false,   false};

// Delays by `latency` samples, doubles, turns inputs of exactly 7 into NaN, and records the block
// sizes it is given.
class ProbePlugin final : public PluginInstance {
 public:
  explicit ProbePlugin(std::size_t latency) : latency_(latency) {}
  const PluginDescriptor& descriptor() const override { return kProbeDescriptor; }
  void prepare(std::size_t, std::size_t channels, float rate) override {
    rate_ = rate;
    lines_.assign(channels, std::vector<float>(latency_, 0.0f));
  }
  void reset() override {
    ++resets_;
    for (auto& l : lines_) std::fill(l.begin(), l.end(), 0.0f);
  }
  bool set_param(std::string_view, float) override { return false; }
  std::optional<float> param(std::string_view) const override { return std::nullopt; }
  void process(ChannelBuffers buffers, std::size_t frames) override {
    blocks_.push_back(frames);
    for (std::size_t c = 0; c < buffers.size() && c < lines_.size(); ++c) {
      for (std::size_t i = 0; i < frames; ++i) {
        float x = buffers[c][i] == 7.0f ? NAN : 2.0f * buffers[c][i];
        if (latency_ > 0) {
          lines_[c].push_back(x);
          x = lines_[c].front();
          lines_[c].erase(lines_[c].begin());
        }
        buffers[c][i] = x;
      }
    }
  }
  std::size_t latency() const override { return latency_; }

  std::size_t latency_;
  float rate_ = 0.0f;
  int resets_ = 0;
  std::vector<std::vector<float>> lines_;
  std::vector<std::size_t> blocks_;
};

std::vector<float> ramp(std::size_t n) {
  std::vector<float> x(n);
  for (std::size_t i = 0; i < n; ++i) x[i] = 0.001f * static_cast<float>(i + 1);
  return x;
}

TEST(RenderThroughPlugin, LatencyIsRemovedAndTheLengthKept) {
  ProbePlugin probe(64);
  const Channels in = {ramp(1500), ramp(700)};
  const auto out = render_through_plugin(in, probe, NAN);
  EXPECT_EQ(probe.rate_, 48000.0f);
  EXPECT_EQ(probe.resets_, 1);
  EXPECT_EQ(probe.blocks_, (std::vector<std::size_t>{1024, 540})) << "1500 + 64 samples of latency";
  ASSERT_EQ(out.size(), 2u);
  for (const auto& channel : out) ASSERT_EQ(channel.size(), 1500u);
  for (std::size_t i = 0; i < 1500; ++i) {
    ASSERT_FLOAT_EQ(out[0][i], 2.0f * in[0][i]) << i;
    ASSERT_FLOAT_EQ(out[1][i], i < 700 ? 2.0f * in[1][i] : 0.0f)
        << "fed zeros past its end, at " << i;
  }
}

TEST(RenderThroughPlugin, BlocksOfAtMost1024AndBadSamplesAsZero) {
  ProbePlugin probe(0);
  auto x = ramp(1500);
  x[3] = 7.0f;
  const auto out = render_through_plugin(Channels{x}, probe, 44100.0f);
  EXPECT_EQ(probe.blocks_, (std::vector<std::size_t>{1024, 476}));
  EXPECT_EQ(out[0][3], 0.0f);
  EXPECT_FLOAT_EQ(out[0][4], 2.0f * x[4]);
  ProbePlugin empty_probe(10);
  EXPECT_EQ(render_through_plugin(Channels{{}, {}}, empty_probe, 48000.0f), (Channels{{}, {}}));
}

TEST(RenderThroughPlugin, ABuiltinWithLatencyStaysAligned) {
  auto limiter = create_builtin_plugin("maximizer");
  ASSERT_NE(limiter, nullptr);
  limiter->prepare(1024, 1, 48000.0f);
  ASSERT_GT(limiter->latency(), 0u);
  std::vector<float> click(4000, 0.0f);
  click[1000] = 0.05f;
  const auto out = render_through_plugin(Channels{click}, *limiter, 48000.0f);
  std::size_t loudest = 0;
  for (std::size_t i = 0; i < out[0].size(); ++i)
    if (std::abs(out[0][i]) > std::abs(out[0][loudest])) loudest = i;
  EXPECT_EQ(loudest, 1000u);
}

TEST(Normalize, OneGainForAllChannels) {
  struct Case {
    float target;
    float gain;
  };
  const Case cases[] = {
      {-0.1f, 0.98855f / 0.5f}, {NAN, 2.0f},      {40.0f, 15.8489f / 0.5f},
      {-200.0f, 0.0f},          {-6.0206f, 1.0f},
  };
  for (const Case c : cases) {
    Channels audio = {{0.5f, -0.25f}, {0.1f, NAN}};
    normalize_channels(audio, c.target);
    EXPECT_NEAR(audio[0][0], 0.5f * c.gain, 1e-3f) << c.target;
    EXPECT_NEAR(audio[0][1], -0.25f * c.gain, 1e-3f) << c.target;
    EXPECT_NEAR(audio[1][0], 0.1f * c.gain, 1e-3f) << c.target << ": linked";
  }
  Channels silence = {{0.0f, 0.0f}, {}};
  normalize_channels(silence, 0.0f);
  EXPECT_EQ(silence, (Channels{{0.0f, 0.0f}, {}}));
  Channels tiny = {
      {std::numeric_limits<float>::denorm_min(), -std::numeric_limits<float>::denorm_min()}};
  normalize_channels(tiny, 0.0f);
  EXPECT_FLOAT_EQ(tiny[0][0], 1.0f) << "a gain too large for a float still normalises";
  EXPECT_FLOAT_EQ(tiny[0][1], -1.0f);
}

TEST(PeakAbs, FiniteSamplesOnly) {
  EXPECT_EQ(peak_abs_f32(std::vector<float>{NAN, -0.5f, INFINITY, 0.25f}), 0.5f);
  EXPECT_EQ(peak_abs_f32(std::vector<float>{}), 0.0f);
  EXPECT_EQ(peak_abs_f32(std::vector<float>{NAN, -INFINITY}), 0.0f);
}

}  // namespace
}  // namespace tessaphon::dsp

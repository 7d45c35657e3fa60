#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <numbers>
#include <utility>
#include <vector>

#include "tessaphon/dsp/plugins/eq_response.hpp"
#include "tessaphon/dsp/plugins/plugin_factory.hpp"

namespace tessaphon::dsp {
namespace {

PluginBox prepared(const char* id, std::size_t channels = 1) {
  auto p = create_builtin_plugin(id);
  p->prepare(1024, channels, 48000.0f);
  return p;
}

std::vector<std::vector<float>> noise(std::size_t frames) {
  std::vector<std::vector<float>> out(1, std::vector<float>(frames));
  std::uint32_t s = 1;
  for (float& v : out[0]) {
    s = s * 1664525u + 1013904223u;
    v = static_cast<float>(s >> 8) / 16777216.0f - 0.5f;
  }
  return out;
}

// RMS gain in dB of a sine at `freq` through the plug-in, measured after it settles.
float sine_gain_db(PluginInstance& p, float freq) {
  p.reset();
  std::vector<std::vector<float>> audio(1, std::vector<float>(48000));
  for (std::size_t i = 0; i < audio[0].size(); ++i) audio[0][i] = std::sin(2.0f * std::numbers::pi_v<float> * freq * i / 48000.0f);
  const auto input = audio;
  for (std::size_t start = 0; start < 48000; start += 480) {
    std::vector<std::vector<float>> block(1, std::vector<float>(audio[0].begin() + start, audio[0].begin() + start + 480));
    p.process(block, 480);
    std::copy(block[0].begin(), block[0].end(), audio[0].begin() + start);
  }
  double in = 0.0, out = 0.0;
  for (std::size_t i = 24000; i < 48000; ++i) in += double{input[0][i]} * input[0][i], out += double{audio[0][i]} * audio[0][i];
  return static_cast<float>(10.0 * std::log10(out / in));
}

TEST(Eq1Band, NewInstanceIsABitExactPassThroughExceptNonFiniteSamples) {
  auto p = prepared("eq_1band");
  auto audio = noise(2048);
  const auto input = audio;
  audio[0][100] = NAN;
  audio[0][200] = INFINITY;
  p->process(audio, 2048);
  for (std::size_t i = 0; i < 2048; ++i) {
    if (i == 100 || i == 200) EXPECT_EQ(audio[0][i], 0.0f);
    else EXPECT_EQ(audio[0][i], input[0][i]) << i;
  }
}

TEST(Eq1Band, PeakDesignThresholdAndIgnoredGain) {
  struct Case {
    float gain;
    bool identity;
  };
  for (const Case c : {Case{0.00005f, true}, Case{0.001f, false}}) {
    const std::pair<std::string_view, float> overrides[] = {{"gain", c.gain}};
    const float f[] = {1000.0f};
    EXPECT_EQ(eq_response_curve(EqKind::OneBand, overrides, f, 48000.0f)[0] == 0.0f, c.identity) << c.gain;
  }
  // High Pass ignores the gain.
  auto a = prepared("eq_1band");
  auto b = prepared("eq_1band");
  a->set_param("type", 3.0f);
  b->set_param("type", 3.0f);
  a->set_param("gain", 12.0f);
  auto x = noise(4096), y = noise(4096);
  a->process(x, 4096);
  b->process(y, 4096);
  EXPECT_EQ(x, y);
}

TEST(Eq1Band, TypeSwitchesAtOnceWhileFrequencyGlides) {
  auto p = prepared("eq_1band");
  EXPECT_TRUE(p->set_param("type", 2.6f));
  EXPECT_EQ(p->param("type"), 3.0f);
  p->set_param("freq", 2000.0f);
  // After the switch the very first block is a high-pass near 1 kHz, not yet at 2 kHz.
  std::vector<std::vector<float>> impulse(1, std::vector<float>(32, 0.0f));
  impulse[0][0] = 1.0f;
  p->process(impulse, 32);
  EXPECT_LT(impulse[0][0], 1.0f);  // a high-pass cuts the impulse's first sample
  const float settled = biquad_magnitude_db(design_biquad(FilterKind::HighPass, 2000.0f, 1.0f, 0.0f, 48000.0f), 100.0f, 48000.0f);
  EXPECT_NEAR(sine_gain_db(*p, 100.0f), settled, 0.1f) << "settles at 2 kHz";
}

TEST(Eq7Band, CutSlopesAndGains) {
  struct Case {
    const char* on;
    const char* freq;
    const char* slope_id;
    int slope;
    int kind;  // of design_cut_filter
    float probe;
  };
  const Case cases[] = {
      {"hpf_on", "hpf_freq", "hpf_slope", 0, 1, 125},  // one pole, three octaves below 1 kHz
      {"hpf_on", "hpf_freq", "hpf_slope", 3, 1, 125},  // 24 dB per octave
      {"hpf_on", "hpf_freq", "hpf_slope", 2, 1, 500},
      {"lpf_on", "lpf_freq", "lpf_slope", 1, 0, 8000},
  };
  for (const auto& c : cases) {
    auto p = prepared("eq_7band");
    p->set_param(c.on, 1.0f);
    p->set_param(c.freq, 1000.0f);
    p->set_param(c.slope_id, static_cast<float>(c.slope));
    const auto pair = design_cut_filter(c.slope, c.kind, 1000.0f, 48000.0f);
    const float expected = biquad_magnitude_db(pair[0], c.probe, 48000.0f) + biquad_magnitude_db(pair[1], c.probe, 48000.0f);
    EXPECT_LT(expected, -6.0f);
    EXPECT_NEAR(sine_gain_db(*p, c.probe), expected, 0.1f) << c.on << " slope " << c.slope;
  }
  auto unity = prepared("eq_7band");
  unity->set_param("input_gain", 6.0f);
  unity->set_param("output_gain", -6.0f);
  auto audio = noise(512);
  const auto input = audio;
  unity->process(audio, 512);
  EXPECT_EQ(audio, input) << "+6 and -6 dB sum to exact unity";

  auto quiet = prepared("eq_7band");
  quiet->set_param("input_gain", -24.0f);
  quiet->set_param("output_gain", -24.0f);
  EXPECT_NEAR(sine_gain_db(*quiet, 1000.0f), -48.0f, 0.01f);
}

// Every channel runs all nine sections in chain order, flat ones included: a NaN or infinite
// sample meets a flat section first and reaches the shelf as 0, and a band switched off keeps
// ringing out of its state. Checked bit for bit against plain sections on three channels (one
// of them left out of some calls), with toggles switching between calls.
TEST(Eq7Band, MatchesItsSectionChainBitForBit) {
  constexpr std::size_t kChannels = 3;
  auto p = prepared("eq_7band", kChannels);
  const std::pair<const char*, float> bands[] = {{"low_shelf_gain", 4.0f}, {"mid_gain", -6.0f}, {"lpf_on", 1.0f}, {"lpf_freq", 5000.0f}};
  for (const auto& [id, v] : bands) p->set_param(id, v);
  p->reset();  // lands the glides
  std::vector<float> values;
  for (const auto& info : p->descriptor().params) values.push_back(*p->param(info.id));
  std::vector<std::array<BiquadSection, 9>> chains(kChannels);
  const auto design = [&] {
    const auto sets = design_eq_sections(EqKind::SevenBand, values, 48000.0f);
    for (auto& chain : chains)
      for (std::size_t s = 0; s < 9; ++s) chain[s].coeffs = sets[s];
  };
  design();
  const auto special = [](std::size_t c, std::size_t i) {
    switch ((i * 7 + c * 3) % 97) {
      case 0: return NAN;
      case 1: return INFINITY;
      case 2: return -0.0f;
      default: return std::sin(0.05f * static_cast<float>(i * (c + 1)));
    }
  };
  std::size_t at = 0;
  struct Step {
    std::size_t frames;
    std::size_t buffers;
    const char* toggle;  // switched after the call
    float value;
  };
  for (const Step step : {Step{100, 3, "lpf_on", 0.0f}, Step{37, 2, "hpf_on", 1.0f}, Step{300, 3, "hpf_slope", 3.0f},
                          Step{64, 1, nullptr, 0.0f}, Step{129, 3, nullptr, 0.0f}}) {
    std::vector<std::vector<float>> audio(step.buffers, std::vector<float>(step.frames));
    for (std::size_t c = 0; c < step.buffers; ++c)
      for (std::size_t i = 0; i < step.frames; ++i) audio[c][i] = special(c, at + i);
    auto expected = audio;
    for (std::size_t c = 0; c < step.buffers; ++c)
      for (float& x : expected[c])
        for (auto& section : chains[c]) x = biquad_step_rt(section, x);
    p->process(audio, step.frames);
    for (std::size_t c = 0; c < step.buffers; ++c)
      for (std::size_t i = 0; i < step.frames; ++i)
        ASSERT_EQ(std::bit_cast<std::uint32_t>(audio[c][i]), std::bit_cast<std::uint32_t>(expected[c][i]))
            << "channel " << c << " frame " << at + i;
    at += step.frames;
    if (step.toggle) {
      p->set_param(step.toggle, step.value);
      values.clear();
      for (const auto& info : p->descriptor().params) values.push_back(*p->param(info.id));
      design();
    }
  }
}

// Calls shorter than the chain of running sections, odd and even numbers of running sections,
// and one or two channels must all match the section chain exactly.
TEST(Eq7Band, ShortCallsAndEverySectionCountMatchTheChainBitForBit) {
  const std::pair<const char*, float> all_on[] = {{"hpf_on", 1.0f},         {"hpf_slope", 3.0f},     {"lpf_on", 1.0f},
                                                  {"lpf_slope", 3.0f},      {"low_shelf_gain", 2.0f}, {"low_mid_gain", -3.0f},
                                                  {"mid_gain", 5.0f},       {"high_mid_gain", -1.0f}, {"high_shelf_gain", 4.0f}};
  const char* switched_off[] = {nullptr, "lpf_slope", "high_shelf_gain", "mid_gain", "hpf_on", "low_mid_gain", "lpf_on", "high_mid_gain"};
  for (const std::size_t channels : {1u, 2u}) {
    auto p = prepared("eq_7band", channels);
    for (const auto& [id, v] : all_on) p->set_param(id, v);
    for (const char* off : switched_off) {
      if (off) p->set_param(off, 0.0f);
      p->reset();  // lands the glides and empties the sections
      std::vector<float> values;
      for (const auto& info : p->descriptor().params) values.push_back(*p->param(info.id));
      const auto sets = design_eq_sections(EqKind::SevenBand, values, 48000.0f);
      std::vector<std::array<BiquadSection, 9>> chains(channels);
      for (auto& chain : chains)
        for (std::size_t s = 0; s < 9; ++s) chain[s].coeffs = sets[s];
      std::size_t at = 0;
      for (const std::size_t frames : {1u, 2u, 3u, 5u, 8u, 9u, 10u, 17u, 300u, 4u}) {
        std::vector<std::vector<float>> audio(channels, std::vector<float>(frames));
        for (std::size_t c = 0; c < channels; ++c)
          for (std::size_t i = 0; i < frames; ++i)
            audio[c][i] = (at + i) % 41 == 7 ? (c == 0 ? NAN : INFINITY) : std::sin(0.3f * static_cast<float>((at + i) * (c + 2)));
        auto expected = audio;
        for (std::size_t c = 0; c < channels; ++c)
          for (float& x : expected[c])
            for (auto& section : chains[c]) x = biquad_step_rt(section, x);
        p->process(audio, frames);
        for (std::size_t c = 0; c < channels; ++c)
          for (std::size_t i = 0; i < frames; ++i)
            ASSERT_EQ(std::bit_cast<std::uint32_t>(audio[c][i]), std::bit_cast<std::uint32_t>(expected[c][i]))
                << channels << " channels, switched off: " << (off ? off : "none") << ", frame " << at + i;
        at += frames;
      }
    }
  }
}

TEST(Eq7Band, ShelfDesignThreshold) {
  const float f[] = {20.0f};
  const std::pair<std::string_view, float> tiny[] = {{"low_shelf_gain", 0.0001f}};
  const std::pair<std::string_view, float> small[] = {{"low_shelf_gain", 0.001f}};
  EXPECT_EQ(eq_response_curve(EqKind::SevenBand, tiny, f, 48000.0f)[0], 0.0f);
  EXPECT_NE(eq_response_curve(EqKind::SevenBand, small, f, 48000.0f)[0], 0.0f);
}

TEST(EqResponseCurve, FlatByDefaultAndPeaksWhereAsked) {
  std::vector<float> freqs;
  for (int i = 0; i < 160; ++i) freqs.push_back(20.0f * std::pow(1000.0f, i / 159.0f));
  for (float v : eq_response_curve(EqKind::OneBand, {}, freqs, 48000.0f)) EXPECT_EQ(v, 0.0f);
  const std::pair<std::string_view, float> peak[] = {{"gain", 12.0f}, {"no_such", 3.0f}};
  const auto curve = eq_response_curve(EqKind::OneBand, peak, freqs, 48000.0f);
  const auto top = std::max_element(curve.begin(), curve.end());
  EXPECT_NEAR(*top, 12.0f, 0.05f);
  EXPECT_NEAR(freqs[top - curve.begin()], 1000.0f, 50.0f);
  const std::pair<std::string_view, float> gains[] = {{"input_gain", 3.0f}, {"output_gain", 2.0f}};
  EXPECT_EQ(eq_response_curve(EqKind::SevenBand, gains, freqs, 48000.0f)[80], 5.0f);
}

TEST(EqPlugins, ReportNoLatencyTailOrReduction) {
  for (const char* id : {"eq_1band", "eq_7band"}) {
    auto p = prepared(id);
    EXPECT_EQ(p->latency(), 0u);
    EXPECT_EQ(p->tail(), 0u);
    EXPECT_EQ(p->gain_reduction_db(), 0.0f);
  }
}

}  // namespace
}  // namespace tessaphon::dsp

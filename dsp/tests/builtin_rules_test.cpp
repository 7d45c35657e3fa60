// Rules every built-in shares, checked over each one the factory builds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "tessaphon/base/testing/counting_allocator.hpp"
#include "tessaphon/dsp/plugins/plugin_factory.hpp"

namespace tessaphon::dsp {
namespace {

std::vector<std::string> built_ids() {
  std::vector<std::string> ids;
  for (const auto& d : builtin_descriptors())
    if (create_builtin_plugin(d.id)) ids.emplace_back(d.id);
  return ids;
}

// A deterministic test signal with some level in every channel.
std::vector<std::vector<float>> signal(std::size_t channels, std::size_t frames, float rate = 48000.0f) {
  std::vector<std::vector<float>> out(channels, std::vector<float>(frames));
  for (std::size_t c = 0; c < channels; ++c)
    for (std::size_t i = 0; i < frames; ++i)
      out[c][i] = 0.6f * std::sin(2.0f * std::numbers::pi_v<float> * (220.0f + 110.0f * c) * i / rate) +
                  0.2f * std::sin(2.0f * std::numbers::pi_v<float> * 5000.0f * i / rate);
  return out;
}

std::vector<std::vector<float>> run(PluginInstance& p, std::vector<std::vector<float>> audio, std::size_t block) {
  const std::size_t frames = audio.empty() ? 0 : audio[0].size();
  std::vector<std::vector<float>> pieces(audio.size());
  for (std::size_t start = 0; start < frames; start += block) {
    const std::size_t n = std::min(block, frames - start);
    for (std::size_t c = 0; c < audio.size(); ++c) pieces[c].assign(audio[c].begin() + start, audio[c].begin() + start + n);
    p.process(pieces, n);
    for (std::size_t c = 0; c < audio.size(); ++c) std::copy(pieces[c].begin(), pieces[c].end(), audio[c].begin() + start);
  }
  return audio;
}

bool same_bits(const std::vector<std::vector<float>>& a, const std::vector<std::vector<float>>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t c = 0; c < a.size(); ++c) {
    if (a[c].size() != b[c].size()) return false;
    for (std::size_t i = 0; i < a[c].size(); ++i)
      if (std::memcmp(&a[c][i], &b[c][i], sizeof(float)) != 0) return false;
  }
  return true;
}

TEST(BuiltinRules, TheFactoryBuildsWhatItDescribes) {
  ASSERT_FALSE(built_ids().empty());
  for (const auto& id : built_ids()) EXPECT_EQ(create_builtin_plugin(id)->descriptor().id, id);
}

TEST(BuiltinRules, PrepareFallsBackToUsableRatesAndCapsChannels) {
  struct Case {
    float given;
    float used;
  };
  const Case cases[] = {{NAN, 48000}, {999, 48000}, {-INFINITY, 48000}, {2e6f, 1536000}};
  for (const auto& id : built_ids()) {
    for (const Case c : cases) {
      auto a = create_builtin_plugin(id);
      auto b = create_builtin_plugin(id);
      a->prepare(1024, 2, c.given);
      b->prepare(1024, 2, c.used);
      EXPECT_EQ(a->latency(), b->latency()) << id << " " << c.given;
      EXPECT_EQ(a->tail(), b->tail()) << id << " " << c.given;
      EXPECT_TRUE(same_bits(run(*a, signal(2, 2048), 512), run(*b, signal(2, 2048), 512))) << id << " " << c.given;
    }
    // 128 channels keep 64: the 65th buffer passes untouched.
    auto p = create_builtin_plugin(id);
    p->prepare(1024, 128, 48000.0f);
    auto audio = signal(66, 256);
    const auto out = run(*p, audio, 256);
    EXPECT_EQ(out[64], audio[64]) << id;
    EXPECT_EQ(out[65], audio[65]) << id;
  }
}

TEST(BuiltinRules, ProcessTouchesOnlyPreparedChannelsAndExistingSamples) {
  for (const auto& id : built_ids()) {
    auto p = create_builtin_plugin(id);
    p->prepare(1024, 2, 48000.0f);
    auto audio = signal(3, 128);
    const auto input = audio;
    audio[0].resize(100);
    audio[1].resize(80);
    std::vector<float> guard_tail(input[0].begin() + 80, input[0].begin() + 100);
    p->process(audio, 128);
    EXPECT_EQ(audio[2], input[2]) << id << ": a third buffer passes";
    EXPECT_TRUE(std::equal(guard_tail.begin(), guard_tail.end(), audio[0].begin() + 80)) << id << ": samples from 80 on stay";
    EXPECT_EQ(audio[0].size(), 100u);
    EXPECT_EQ(audio[1].size(), 80u);

    auto unprepared = create_builtin_plugin(id);
    auto untouched = signal(2, 64);
    const auto before = untouched;
    unprepared->process(untouched, 64);
    EXPECT_EQ(untouched, before) << id << ": nothing is processed before prepare";
  }
}

TEST(BuiltinRules, UnknownIdsAndNanValues) {
  for (const auto& id : built_ids()) {
    auto p = create_builtin_plugin(id);
    EXPECT_FALSE(p->set_param("no_such_param", 1.0f)) << id;
    EXPECT_FALSE(p->param("no_such_param").has_value()) << id;
    for (const ParamInfo& param : p->descriptor().params) {
      EXPECT_EQ(p->param(param.id), param.default_value) << id << "." << param.id;
      EXPECT_TRUE(p->set_param(param.id, param.max));
      EXPECT_TRUE(p->set_param(param.id, NAN));
      EXPECT_EQ(p->param(param.id), param.default_value) << id << "." << param.id << ": NaN stores the default";
    }
  }
}

TEST(BuiltinRules, NonFiniteInputNeverLodgesInState) {
  for (const auto& id : built_ids()) {
    auto p = create_builtin_plugin(id);
    p->prepare(1024, 2, 48000.0f);
    auto bad = signal(2, 1024);
    for (std::size_t i = 0; i < 1024; i += 7) bad[i % 2][i] = (i % 3 == 0) ? NAN : (i % 3 == 1 ? INFINITY : -INFINITY);
    run(*p, bad, 1024);
    const auto after = run(*p, signal(2, 4096), 1024);
    for (const auto& channel : after)
      for (std::size_t i = 2048; i < channel.size(); ++i) ASSERT_TRUE(std::isfinite(channel[i])) << id << " at " << i;
  }
}

TEST(BuiltinRules, TheSharedDefaults) {
  for (const auto& id : built_ids()) {
    auto p = create_builtin_plugin(id);
    EXPECT_FALSE(p->save_state().has_value()) << id;
    const std::uint8_t bytes[] = {1, 2, 3};
    EXPECT_FALSE(p->load_state(bytes)) << id;
    const auto editor = p->open_editor();
    ASSERT_FALSE(editor.has_value()) << id;
    EXPECT_EQ(editor.error(), "no editor");
    EXPECT_EQ(p->editor_handle(), nullptr);
    EXPECT_EQ(p->state_handle(), nullptr);
    auto sample = std::make_shared<const SampleSource>(std::vector<std::vector<float>>{{0.5f}}, 48000.0f);
    if (id == "sampler") continue;  // the one built-in that takes a sample
    EXPECT_FALSE(p->load_sample(sample)) << id;
    EXPECT_EQ(sample.use_count(), 1) << id << ": keeps no reference";
  }
}

TEST(BuiltinRules, NothingIsAllocatedAfterPrepare) {
  const std::size_t blocks[] = {1, 31, 512, 1024};
  const float rates[] = {44100.0f, 48000.0f, 96000.0f};
  TransportInfo transport;
  transport.playing = true;
  for (const auto& id : built_ids()) {
    for (const float rate : rates) {
      auto p = create_builtin_plugin(id);
      p->prepare(1024, 2, rate);
      for (const std::size_t block : blocks) {
        auto audio = signal(2, block, rate);
        const auto& params = p->descriptor().params;
        std::size_t allocations = 0;
        {
          base::testing::AllocationCounter scope;
          p->set_transport(transport);
          for (const ParamInfo& param : params) p->set_param(param.id, param.max);
          for (int i = 0; i < 3; ++i) p->process(audio, block);
          for (const ParamInfo& param : params) p->set_param(param.id, param.default_value);
          p->process(audio, block);
          p->note_on(0, 60, 100);
          p->note_off(0, 60);
          p->midi_message(0, pack_midi_message(0xB0, 64, 127));
          p->all_notes_off();
          p->reset();
          p->process(audio, block);
          (void)p->latency();
          (void)p->tail();
          (void)p->gain_reduction_db();
          (void)p->param(params.empty() ? "x" : params[0].id);
          allocations = scope.count();
        }
        EXPECT_EQ(allocations, 0u) << id << " block " << block << " rate " << rate;
      }
    }
  }
}

}  // namespace
}  // namespace tessaphon::dsp

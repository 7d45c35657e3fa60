// Cost per stereo frame of each built-in the factory makes (512-frame blocks at 48 kHz), and of
// the seven-band EQ followed by the compressor, whose goal is under 40 ns per stereo frame.
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

#include "tessaphon/dsp/plugins/plugin_factory.hpp"

namespace {

using tessaphon::dsp::PluginBox;

constexpr std::size_t kBlock = 512;

std::vector<std::vector<float>> stereo_block() {
  std::vector<std::vector<float>> audio(2, std::vector<float>(kBlock));
  for (std::size_t i = 0; i < kBlock; ++i) {
    audio[0][i] = 0.5f * std::sin(0.031f * i);
    audio[1][i] = 0.4f * std::sin(0.017f * i + 1.0f);
  }
  return audio;
}

PluginBox prepared(const std::string& id) {
  auto p = tessaphon::dsp::create_builtin_plugin(id);
  if (p) p->prepare(kBlock, 2, 48000.0f);
  return p;
}

void run_chain(benchmark::State& state, std::vector<PluginBox>& chain) {
  const auto source = stereo_block();
  auto audio = source;
  for (auto _ : state) {
    audio[0] = source[0];  // same-size copies, no allocation
    audio[1] = source[1];
    for (auto& p : chain) p->process(audio, kBlock);
    benchmark::DoNotOptimize(audio[0].data());
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kBlock));
  state.counters["ns_per_frame"] = benchmark::Counter(static_cast<double>(state.iterations() * kBlock),
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_Builtin(benchmark::State& state, std::string id) {
  std::vector<PluginBox> chain;
  chain.push_back(prepared(id));
  if (!chain[0]) {
    state.SkipWithError("not built");
    return;
  }
  run_chain(state, chain);
}

// The EQ with every band in use and the compressor working, as on a busy track.
void BM_Eq7ThenCompressor(benchmark::State& state) {
  std::vector<PluginBox> chain;
  chain.push_back(prepared("eq_7band"));
  chain.push_back(prepared("compressor"));
  for (const char* gain : {"low_shelf_gain", "low_mid_gain", "mid_gain", "high_mid_gain", "high_shelf_gain"})
    chain[0]->set_param(gain, 3.0f);
  chain[0]->set_param("hpf_on", 1.0f);
  chain[0]->set_param("lpf_on", 1.0f);
  chain[1]->set_param("threshold", -30.0f);
  for (auto& p : chain) p->reset();
  run_chain(state, chain);
}
BENCHMARK(BM_Eq7ThenCompressor);

const int kRegistered = [] {
  for (const auto& d : tessaphon::dsp::builtin_descriptors()) {
    if (d.is_instrument) continue;
    benchmark::RegisterBenchmark(("BM_Builtin/" + std::string(d.id)).c_str(), BM_Builtin, std::string(d.id));
  }
  return 0;
}();

}  // namespace

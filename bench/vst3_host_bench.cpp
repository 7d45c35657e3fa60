// One 512-frame stereo block through the test gain plug-in, hosted as a VST3 plug-in: the host's
// share of the block (queues, bus copies, the process call). Goal: under 2% of the block's
// duration at 48 kHz (10.67 ms), the `share_of_block` counter below 0.02.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "tessaphon/vst3_host/registry.hpp"
#include "tessaphon/vst3_host/testing/test_bundles.hpp"

namespace {

constexpr std::size_t kBlock = 512;
constexpr double kRate = 48000.0;
constexpr const char* kGainId = "vst3:544553544741494E0000000100000001";

void BM_Vst3GainBlock(benchmark::State& state) {
  namespace testing = tessaphon::vst3_host::testing;
  testing::ScopedSearchPath search(testing::test_bundle("TessaphonTestPlugins").string());
  tessaphon::vst3_host::vst3_rescan_plugins();
  auto plugin = tessaphon::vst3_host::instantiate_vst3(kGainId);
  if (!plugin) {
    state.SkipWithError("the test gain plug-in is not built");
    return;
  }
  plugin->prepare(kBlock, 2, static_cast<float>(kRate));
  plugin->set_param("7", 0.8f);
  std::vector<std::vector<float>> audio(2, std::vector<float>(kBlock));
  for (std::size_t i = 0; i < kBlock; ++i) {
    audio[0][i] = 0.5f * std::sin(0.031f * i);
    audio[1][i] = 0.4f * std::sin(0.017f * i);
  }
  for (auto _ : state) {
    plugin->process(audio, kBlock);
    benchmark::DoNotOptimize(audio[0].data());
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kBlock));
  // Seconds per block divided by the block's duration.
  state.counters["share_of_block"] = benchmark::Counter(
      static_cast<double>(state.iterations()) * kBlock / kRate, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_Vst3GainBlock);

}  // namespace

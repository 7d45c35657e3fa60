// One 512-frame stereo block with 16 queued note events through the test gain plug-in, hosted as a
// CLAP plug-in: the host's share of the block (the event queue, event conversion, port copies, the
// process call). Goal: under 2% of the block's duration at 48 kHz (10.67 ms), the
// `share_of_block` counter below 0.02.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "tessaphon/clap_host/registry.hpp"
#include "tessaphon/clap_host/testing/test_plugins.hpp"

namespace {

constexpr std::size_t kBlock = 512;
constexpr double kRate = 48000.0;
constexpr const char* kGainId = "clap:org.tessaphon.test.gain";

void BM_ClapGainBlockWithEvents(benchmark::State& state) {
  namespace testing = tessaphon::clap_host::testing;
  testing::ScopedClapPath search(testing::clap_test_file().string());
  testing::probe_of(testing::clap_test_file()).note_dialects = 1;  // CLAP note events
  tessaphon::clap_host::clap_rescan_plugins();
  auto plugin = tessaphon::clap_host::instantiate_clap(kGainId);
  if (!plugin) {
    state.SkipWithError("the test gain plug-in is not built");
    return;
  }
  plugin->prepare(kBlock, 2, static_cast<float>(kRate));
  plugin->set_param("0", 0.8f);
  std::vector<std::vector<float>> audio(2, std::vector<float>(kBlock));
  for (std::size_t i = 0; i < kBlock; ++i) {
    audio[0][i] = 0.5f * std::sin(0.031f * i);
    audio[1][i] = 0.4f * std::sin(0.017f * i);
  }
  for (auto _ : state) {
    for (std::uint8_t n = 0; n < 8; ++n) {
      plugin->note_on(n * 60u, static_cast<std::uint8_t>(60 + n), 100);
      plugin->note_off(n * 60u + 30, static_cast<std::uint8_t>(60 + n));
    }
    plugin->process(audio, kBlock);
    benchmark::DoNotOptimize(audio[0].data());
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kBlock));
  // Seconds per block divided by the block's duration.
  state.counters["share_of_block"] = benchmark::Counter(
      static_cast<double>(state.iterations()) * kBlock / kRate, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ClapGainBlockWithEvents);

}  // namespace

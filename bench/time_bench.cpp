// Counter texts, grid lines and tempo-map look-ups of the time library.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "tessaphon/time/counter.hpp"
#include "tessaphon/time/grid.hpp"
#include "tessaphon/time/tempo_map.hpp"

namespace {

using namespace tessaphon::time;

// A map of `events` meter changes (alternating 4/4, 3/4, 7/8 every two bars) and as many
// tempo changes.
TempoMapData busy_map(std::int64_t events) {
  TempoMapData map = default_tempo_map();
  const std::uint32_t nums[] = {4, 3, 7};
  const std::uint32_t dens[] = {4, 4, 8};
  std::int64_t tick = 0;
  for (std::int64_t i = 1; i < events; ++i) {
    tick += 2 * 3840;
    (void)set_meter_at(map, tick, nums[i % 3], dens[i % 3]);
    (void)set_tempo_at(map, tick, 90.0 + static_cast<double>(i % 60));
  }
  return map;
}

void BM_FormatTime(benchmark::State& state) {
  const auto format = static_cast<TimeFormat>(state.range(0));
  const TempoMapData map = busy_map(1000);
  std::int64_t position = 123456789;
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        format_time(position, format, 48000, map, FrameRate::Fps29_97Drop, 48000, 16));
    position += 4801;
  }
  state.SetLabel(std::string(time_format_label(format)));
}
BENCHMARK(BM_FormatTime)->DenseRange(0, 4);

// 1,000 grid lines over a map of 1,000 meter events.
void BM_GridLines(benchmark::State& state) {
  const TempoMapData map = busy_map(1000);
  const GridValue value = state.range(0) == 0 ? GridValue{GridNote{NoteValue::Eighth, false, true}}
                          : state.range(0) == 1 ? GridValue{GridNote{NoteValue::Bar, false, false}}
                                                : GridValue{GridTimecode{TimecodeStep::Second}};
  const std::int64_t from = tick_to_samples(map, 500 * 7680, 48000);
  for (auto _ : state) {
    const auto lines = grid_lines(value, from, INT64_MAX, 48000, map, FrameRate::Fps29_97Drop, 1000);
    benchmark::DoNotOptimize(lines.data());
    if (lines.size() != 1000) state.SkipWithError("expected 1000 lines");
  }
  state.SetLabel(std::string(grid_value_name(value)) + (state.range(0) == 1 ? " (bars)" : ""));
}
BENCHMARK(BM_GridLines)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);

// Look-ups against maps of growing size: the cost should grow with the logarithm of the events.
void BM_TickToSamples(benchmark::State& state) {
  const TempoMapData map = busy_map(state.range(0));
  const std::int64_t span = state.range(0) * 7680;
  std::int64_t tick = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(tick_to_samples(map, tick, 48000));
    tick = (tick + 7919 * 13) % span;
  }
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_TickToSamples)->RangeMultiplier(8)->Range(8, 32768)->Complexity();

void BM_BarBeatAt(benchmark::State& state) {
  const TempoMapData map = busy_map(state.range(0));
  const std::int64_t span = state.range(0) * 7680;
  std::int64_t tick = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(bar_beat_at(map, tick));
    benchmark::DoNotOptimize(bar_start_tick(map, tick / 3000 + 1));
    tick = (tick + 7919 * 13) % span;
  }
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_BarBeatAt)->RangeMultiplier(8)->Range(8, 32768)->Complexity();

void BM_SamplesToTick(benchmark::State& state) {
  const TempoMapData map = busy_map(state.range(0));
  const std::int64_t span = tick_to_samples(map, state.range(0) * 7680, 48000);
  std::int64_t samples = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(samples_to_tick(map, samples, 48000));
    samples = (samples + 1234567) % span;
  }
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_SamplesToTick)->RangeMultiplier(8)->Range(8, 32768)->Complexity();

}  // namespace

// Goals: a pass that registers 2,000 focus stops in 200 scopes and serves a Tab move in under
// 0.3 ms; the text environment of a scope 32 levels below the one that recorded it in under
// 200 ns, with no allocation.
#include <benchmark/benchmark.h>

#include <vector>

#include "tessaphon/base/testing/counting_allocator.hpp"
#include "tessaphon/gui/context.hpp"
#include "tessaphon/ui_contract/runtime/focus_record.hpp"
#include "tessaphon/ui_contract/runtime/pass_state.hpp"
#include "tessaphon/ui_contract/runtime/text_env.hpp"

namespace {

using namespace tessaphon;
using namespace tessaphon::ui_contract;

constexpr std::uint64_t kScopes = 200;
constexpr std::uint64_t kStopsPerScope = 10;

// One pass of a panel-heavy window: scopes (every fifth remembers, the first traps), their stops,
// then one Tab press.
void register_pass(FocusRecord& record) {
  focus_pass_rotate(record);
  FocusScope window;
  window.id = 1;
  window.traps = 1;
  focus_scope_open(record, window);
  for (std::uint64_t s = 0; s < kScopes; ++s) {
    FocusScope scope;
    scope.id = 1000 + s;
    scope.remembers = s % 5 == 0 ? 1 : 0;
    scope.mode = 2;
    focus_scope_open(record, scope);
    for (std::uint64_t i = 0; i < kStopsPerScope; ++i) {
      FocusStop stop;
      stop.id = 100000 + s * kStopsPerScope + i;
      stop.owner = stop.id;
      stop.tab_stop = 1;
      focus_stop_register(record, std::move(stop));
    }
    focus_scope_close(record);
  }
  focus_scope_close(record);
}

void BM_FocusPassWithTab(benchmark::State& state) {
  FocusRecord record;
  register_pass(record);
  register_pass(record);
  focus_request(record, std::uint64_t{100000 + 1234});
  for (auto _ : state) {
    register_pass(record);
    auto moved = focus_tab_move(record, true);
    benchmark::DoNotOptimize(moved);
  }
}
BENCHMARK(BM_FocusPassWithTab)->Unit(benchmark::kMicrosecond);

void BM_TextEnvForDeepScope(benchmark::State& state) {
  gui::Context ctx;
  std::vector<UiScope> chain(33);
  for (std::size_t i = 0; i < chain.size(); ++i) {
    chain[i].id = 500 + i;
    chain[i].flag_a = true;
    chain[i].parent = i == 0 ? nullptr : &chain[i - 1];
  }
  const TextEnvConfig config;
  ViewportRecords& records = viewport_records(pass_state_of(ctx), ctx.viewport_id());
  records.current_env = text_env_make_for_scale(ctx, config, std::nullopt, 1.0f);
  records.envs[chain[0].id] = records.current_env;
  const UiScope& deepest = chain.back();
  const tessaphon::base::testing::AllocationCounter allocations;
  for (auto _ : state) {
    TextEnvRef env = text_env_for_ui(ctx, deepest, config);
    benchmark::DoNotOptimize(env);
  }
  state.counters["allocations"] = benchmark::Counter(static_cast<double>(allocations.count()),
                                                     benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_TextEnvForDeepScope);

}  // namespace

// Building a full keymap and resolving key presses on it. Goals: build and finish 4,096 commands
// with 16 bindings each in under 20 ms; a key press in under 2 µs (median), with no allocation
// when nothing matches.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "tessaphon/base/testing/counting_allocator.hpp"
#include "tessaphon/keymap/key_press.hpp"
#include "tessaphon/keymap/overrides.hpp"

namespace {

using namespace tessaphon::keymap;

constexpr const char* kScopes[] = {"Application", "pane", "canvasView", "mixer", "browser"};

// 4,096 commands of 16 bindings each, spread over letters, digits and function keys, modifier
// sets and scopes so that chords are shared by several commands as in a real command list.
std::vector<CommandEntry> big_command_list() {
  std::vector<CommandEntry> entries;
  entries.reserve(kMaxCommands);
  for (std::uint32_t i = 0; i < kMaxCommands; ++i) {
    CommandEntry entry;
    entry.command.id = "bench.command." + std::to_string(i);
    entry.title = entry.command.id;
    entry.scope = kScopes[i % 5];
    for (std::uint32_t b = 0; b < kMaxBindingsPerCommand; ++b) {
      const std::uint32_t n = i * 16 + b;
      Chord chord;
      chord.key = static_cast<Key>(n % 71);  // letters, digits, F1 to F35
      chord.cmd = (n / 71) % 2 != 0;
      chord.alt = (n / 142) % 2 != 0;
      chord.shift = (n / 284) % 2 != 0;
      chord.ctrl = (n / 568) % 2 != 0;
      ScopedShortcut shortcut{std::nullopt, {chord, ShortcutKind::Press}};
      if (b % 4 == 3) shortcut.scope = scope_name_new(kScopes[(i + b) % 5]);
      entry.shortcuts.push_back(shortcut);
    }
    entries.push_back(std::move(entry));
  }
  return entries;
}

ScopeRegistry bench_registry() {
  ScopeRegistry registry;
  registry = scope_registry_add_tracked(std::move(registry), "pane");
  for (const char* plain : {"canvasView", "mixer", "browser"}) {
    registry = scope_registry_add_plain(std::move(registry), plain);
  }
  registry.scope_pairs.emplace_back("canvasView", "mixer");
  return registry;
}

Keymap built_keymap(std::vector<CommandEntry> entries) {
  Keymap keymap = keymap_build(std::move(entries), bench_registry(), KeyPlatform::Linux);
  keymap_finish(keymap, parse_reserved_chords(reserved_chord_texts(KeyPlatform::Linux)));
  return keymap;
}

void BM_BuildAndFinish(benchmark::State& state) {
  const std::vector<CommandEntry> entries = big_command_list();
  for (auto _ : state) {
    state.PauseTiming();
    std::vector<CommandEntry> copy = entries;
    state.ResumeTiming();
    Keymap keymap = built_keymap(std::move(copy));
    benchmark::DoNotOptimize(keymap.revision);
    state.PauseTiming();
    keymap = {};  // not part of the build
    state.ResumeTiming();
  }
  state.counters["commands"] = static_cast<double>(entries.size());
}
BENCHMARK(BM_BuildAndFinish)->Unit(benchmark::kMillisecond);

// Presses a key in the focused canvas with a text field closed; range(0) selects a bound chord
// (1) or one that nothing binds (0).
void BM_ResolveKeyPress(benchmark::State& state) {
  const Keymap keymap = built_keymap(big_command_list());
  const KeyboardLayout layout;
  KeyEvent event;
  if (state.range(0) != 0) {
    event.logical_key = Key::K;  // bound by several commands in several scopes
    event.cmd = true;
  } else {
    event.logical_key = Key::Home;  // named keys beyond F35 carry no binding here
    event.shift = true;
  }
  event.physical_key = event.logical_key;
  const std::vector<std::string> active = {"pane"};
  const ScopeContext scope{active, "canvasView", false};
  const AvailabilityTest available = [](const CommandRef&, ScopeLevel) { return true; };
  LastPress last;
  double time = 0.0;
  std::uint64_t matched = 0;
  const tessaphon::base::testing::AllocationCounter allocations;
  for (auto _ : state) {
    time += 1.0;  // never a double press
    const KeyResolution r =
        resolve_key_press(last, layout, keymap, event, scope, {}, time, true, available);
    matched += r.command ? 1 : 0;
    benchmark::DoNotOptimize(r);
  }
  state.counters["allocs_per_press"] = benchmark::Counter(
      static_cast<double>(allocations.count()), benchmark::Counter::kAvgIterations);
  state.counters["matched"] =
      benchmark::Counter(static_cast<double>(matched), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_ResolveKeyPress)->Arg(0)->Arg(1)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace

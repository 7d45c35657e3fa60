// Theme resolution runs when a UI context's request changes (goal: under 5 ms for any built-in,
// references included), reading the twelve built-in documents runs once per process (goal:
// under 10 ms for all twelve), and widget colours are looked up per control per frame (goal:
// under 50 ns).
#include <benchmark/benchmark.h>

#include <span>
#include <string_view>
#include <thread>

#include "tessaphon/theme/builtins.hpp"
#include "tessaphon/theme/format.hpp"
#include "tessaphon/theme/lookup.hpp"
#include "tessaphon/theme/resolve.hpp"

namespace theme_bench_texts {
std::span<const unsigned char> bench_theme_orvella();
std::span<const unsigned char> bench_theme_pro();
std::span<const unsigned char> bench_theme_pro_light_gray();
std::span<const unsigned char> bench_theme_graphite();
std::span<const unsigned char> bench_theme_studio();
std::span<const unsigned char> bench_theme_solarized_dark();
std::span<const unsigned char> bench_theme_adwaita();
std::span<const unsigned char> bench_theme_breeze();
std::span<const unsigned char> bench_theme_classic();
std::span<const unsigned char> bench_theme_soft();
std::span<const unsigned char> bench_theme_kestrin_modern();
std::span<const unsigned char> bench_theme_kestrin_modern_medium();
}  // namespace theme_bench_texts

namespace {

using namespace tessaphon::theme;

std::string_view text_of(std::span<const unsigned char> bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

void BM_ResolveBuiltinTheme(benchmark::State& state) {
  const DesignTheme& theme = builtin_themes()[static_cast<std::size_t>(state.range(0))];
  const bool dark = theme.variants == ThemeVariants::Dark;
  const ResolveKey key =
      make_resolve_key(dark ? Variant::Dark : Variant::Light, false, false, false, 1);
  const TokenConfig config;
  for (auto _ : state) {
    Tokens tokens = resolve_theme(theme, key, "tessaphon", config);
    benchmark::DoNotOptimize(tokens);
  }
  state.SetLabel(std::string(theme.id.text()));
}
BENCHMARK(BM_ResolveBuiltinTheme)->DenseRange(0, 11)->Unit(benchmark::kMillisecond);

void BM_ResolveBuiltinThemeHighContrastDark(benchmark::State& state) {
  const DesignTheme& theme = builtin_themes()[static_cast<std::size_t>(state.range(0))];
  const ResolveKey key = make_resolve_key(Variant::Dark, true, true, false, 3);
  const TokenConfig config;
  for (auto _ : state) {
    Tokens tokens = resolve_theme(theme, key, "tessaphon", config);
    benchmark::DoNotOptimize(tokens);
  }
  state.SetLabel(std::string(theme.id.text()));
}
BENCHMARK(BM_ResolveBuiltinThemeHighContrastDark)->DenseRange(0, 11)->Unit(benchmark::kMillisecond);

// A resolution on a fresh thread: nothing remembered from an earlier one.
void BM_ResolveBuiltinThemeFirstTime(benchmark::State& state) {
  const DesignTheme& theme = builtin_themes()[static_cast<std::size_t>(state.range(0))];
  const ResolveKey key = make_resolve_key(Variant::Dark, state.range(1) != 0, false, false, 1);
  const TokenConfig config;
  for (auto _ : state) {
    std::thread resolver([&] {
      Tokens tokens = resolve_theme(theme, key, "tessaphon", config);
      benchmark::DoNotOptimize(tokens);
    });
    resolver.join();
  }
  state.SetLabel(std::string(theme.id.text()));
}
BENCHMARK(BM_ResolveBuiltinThemeFirstTime)
    ->ArgsProduct({benchmark::CreateDenseRange(0, 11, 1), {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Each iteration runs on a fresh thread, so no repair remembered by an earlier iteration helps:
// the figure is that of the first read in a process.
void BM_ReadTwelveBuiltinDocuments(benchmark::State& state) {
  using namespace theme_bench_texts;
  const std::string_view texts[] = {
      text_of(bench_theme_orvella()),        text_of(bench_theme_pro()),
      text_of(bench_theme_pro_light_gray()), text_of(bench_theme_graphite()),
      text_of(bench_theme_studio()),         text_of(bench_theme_solarized_dark()),
      text_of(bench_theme_adwaita()),        text_of(bench_theme_breeze()),
      text_of(bench_theme_classic()),        text_of(bench_theme_soft()),
      text_of(bench_theme_kestrin_modern()), text_of(bench_theme_kestrin_modern_medium())};
  for (auto _ : state) {
    bool all_read = true;
    std::thread reader([&texts, &all_read] {
      for (const std::string_view text : texts) {
        auto theme = read_theme_text(text);
        all_read = all_read && theme.has_value();
        benchmark::DoNotOptimize(theme);
      }
    });
    reader.join();
    if (!all_read) state.SkipWithError("a built-in document did not read");
  }
}
BENCHMARK(BM_ReadTwelveBuiltinDocuments)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_DeriveWidgetColors(benchmark::State& state) {
  const Tokens tokens = resolve_theme(choose_builtin_theme(kBrandThemeId),
                                      make_resolve_key(Variant::Light, false, false, false, 1),
                                      "tessaphon", TokenConfig{});
  const auto emphasis = static_cast<Emphasis>(state.range(0));
  int tone = 0;
  for (auto _ : state) {
    WidgetColors colors = derive_widget_colors(emphasis, static_cast<Tone>(tone), tokens);
    benchmark::DoNotOptimize(colors);
    tone = tone == 5 ? 0 : tone + 1;
  }
}
BENCHMARK(BM_DeriveWidgetColors)->DenseRange(0, 4);

}  // namespace

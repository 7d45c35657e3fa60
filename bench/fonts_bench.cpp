// Building the font stacks with a 40-face CJK catalogue (goal: under 2 ms).
#include <benchmark/benchmark.h>

#include "tessaphon/ui_contract/fonts/font_stack.hpp"

namespace {

using namespace tessaphon::ui_contract;

FontsConfig cjk_config(const char* locale) {
  FontsConfig config;
  config.locale = locale;
  const char* tags[] = {"Jpan", "Hans", "Hant", "Hant-HK", "Kore"};
  const char* styles[] = {"regular", "bold", "semibold", "Regular"};
  for (int i = 0; i < 40; ++i)
    config.catalogue.push_back({"CJK Face " + std::to_string(i / 4), styles[i % 4], {tags[i % 5]}, nullptr,
                                std::nullopt, static_cast<std::uint32_t>(i % 5)});
  config.family_preferences = {{"Jpan", "CJK Face 3"}, {"Hant", "CJK Face 7"}};
  config.extra_locales = {"ko", "zh-HK"};
  return config;
}

void BM_FontStackBuild(benchmark::State& state) {
  const char* locales[] = {"en", "ja", "zh-TW", "zh-HK"};
  const FontsConfig config = cjk_config(locales[state.range(0)]);
  for (auto _ : state) {
    FontSetup setup = font_stack_build(config);
    benchmark::DoNotOptimize(setup.definitions.families.size());
  }
  state.SetLabel(locales[state.range(0)]);
}
BENCHMARK(BM_FontStackBuild)->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);

}  // namespace

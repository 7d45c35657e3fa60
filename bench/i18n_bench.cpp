// Translation and text services on the paths the frame loop takes. Goals: a cache hit of
// i18n_text_cached under 100 ns (median); format_number_fixed within 1.5x of a plain ICU
// formatter on the same numbers.
#include <benchmark/benchmark.h>

#include <unicode/locid.h>
#include <unicode/numberformatter.h>

#include <string>
#include <vector>

#include "tessaphon/i18n/fold.hpp"
#include "tessaphon/i18n/number_format.hpp"
#include "tessaphon/i18n/placeholders.hpp"
#include "tessaphon/i18n/translator.hpp"

namespace {

using namespace tessaphon::i18n;

void BM_TextCachedHit(benchmark::State& state) {
  Translator translator;
  translator.core = std::make_shared<TranslatorCore>(
      [](const MessageKey& key) { return std::optional<std::string>("T:" + std::string(key.source)); });
  // A cache about as full as a busy UI's.
  static std::vector<std::string> sources;
  for (int i = 0; i < 500; ++i) sources.push_back("Message number " + std::to_string(i));
  for (const auto& source : sources) i18n_text_cached(translator, {"", source, ""});
  const MessageKey key{"common.ok", "OK", ""};
  i18n_text_cached(translator, key);
  for (auto _ : state) benchmark::DoNotOptimize(i18n_text_cached(translator, key));
}
BENCHMARK(BM_TextCachedHit);

void BM_FillPlaceholdersAscii(benchmark::State& state) {
  const PlaceholderArg args[] = {{"name", "Mixer"}, {"count", "12"}};
  for (auto _ : state)
    benchmark::DoNotOptimize(i18n_fill_placeholders("Close {name} and {count} more", args));
}
BENCHMARK(BM_FillPlaceholdersAscii);

void BM_FillPlaceholdersMixedDirection(benchmark::State& state) {
  const std::string hebrew = "\xD7\xA1\xD7\x92\xD7\x95\xD7\xA8 {name} \xD7\x95\xD7\xA2\xD7\x95\xD7\x93 {count}";
  const PlaceholderArg args[] = {{"name", "Mixer"}, {"count", "\xE2\x81\xA6" "12\xE2\x81\xA9"}};
  for (auto _ : state) benchmark::DoNotOptimize(i18n_fill_placeholders(hebrew, args));
}
BENCHMARK(BM_FillPlaceholdersMixedDirection);

void BM_FoldTenThousandLabels(benchmark::State& state) {
  const char* const stems[] = {"Kick Drum", "R\xC3\xA9sum\xC3\xA9 Bus", "Stra\xC3\x9F" "e FX",
                               "\xD9\x83\xD9\x8E\xD8\xAA\xD9\x8E\xD8\xA8 \xD9\xA1\xD9\xA2",
                               "\xED\x95\x9C\xEA\xB5\xAD\xEC\x96\xB4 Vox"};
  std::vector<std::string> labels;
  for (int i = 0; i < 10'000; ++i) labels.push_back(std::string(stems[i % 5]) + " " + std::to_string(i));
  const FoldOptions options;
  for (auto _ : state) {
    for (const auto& label : labels) benchmark::DoNotOptimize(fold_for_search(options, label));
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(labels.size()));
}
BENCHMARK(BM_FoldTenThousandLabels)->Unit(benchmark::kMillisecond);

const double kNumbers[] = {0.5, 12.25, 1234567.5, -98.125, 3.0, 100000.75, 42.0, -0.5};

void BM_FormatNumberFixed(benchmark::State& state) {
  FormatLocale locale;
  locale.numeric_tag = "de-CH";
  const NumberFormatter formatter = build_number_formatter(locale);
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(format_number_fixed(formatter, 2, kNumbers[i++ % std::size(kNumbers)]));
  }
}
BENCHMARK(BM_FormatNumberFixed);

void BM_PlainIcuFormatter(benchmark::State& state) {
  UErrorCode status = U_ZERO_ERROR;
  const auto formatter =
      icu::number::NumberFormatter::withLocale(icu::Locale::forLanguageTag("de-CH", status))
          .precision(icu::number::Precision::fixedFraction(2));
  std::size_t i = 0;
  for (auto _ : state) {
    status = U_ZERO_ERROR;
    std::string out;
    formatter.formatDouble(kNumbers[i++ % std::size(kNumbers)], status).toTempString(status).toUTF8String(out);
    benchmark::DoNotOptimize(out);
  }
}
BENCHMARK(BM_PlainIcuFormatter);

}  // namespace


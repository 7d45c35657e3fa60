// Icons through the guarded loader and render guard against librsvg alone on the same texts
// (goal: within 1.5 times), and hostile files refused (goal: each under 10 ms).
// Run from anywhere: ./build/bench/svg_bench
#include <benchmark/benchmark.h>
#include <cairo.h>
#include <librsvg/rsvg.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tessaphon/svg/svg_render.hpp"
#include "tessaphon/ui_contract/icon_set.hpp"
#include "tessaphon/ui_contract/svg_loader.hpp"

namespace {

using tessaphon::ui_contract::IconStyle;

void BM_IconsGuarded(benchmark::State& state) {
  const auto style = static_cast<IconStyle>(state.range(0));
  for (auto _ : state) {
    for (std::uint32_t i = 0; i < 281; ++i) {
      auto image = tessaphon::ui_contract::render_icon(i, style, 32, false, 0, 1.5f);
      benchmark::DoNotOptimize(image.rgba.data());
    }
  }
  state.SetItemsProcessed(state.iterations() * 281);
}
BENCHMARK(BM_IconsGuarded)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

void BM_IconsLibrsvgAlone(benchmark::State& state) {
  const auto style = static_cast<IconStyle>(state.range(0));
  for (auto _ : state) {
    for (std::uint32_t i = 0; i < 281; ++i) {
      const std::string_view text = tessaphon::ui_contract::icon_svg_text(i, style);
      RsvgHandle* handle = rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(text.data()),
                                                     text.size(), nullptr);
      cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 32, 32);
      cairo_t* cr = cairo_create(surface);
      const RsvgRectangle viewport{0, 0, 32, 32};
      rsvg_handle_render_document(handle, cr, &viewport, nullptr);
      cairo_destroy(cr);
      cairo_surface_destroy(surface);
      g_object_unref(handle);
    }
  }
  state.SetItemsProcessed(state.iterations() * 281);
}
BENCHMARK(BM_IconsLibrsvgAlone)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

std::vector<std::string> hostile_files() {
  std::vector<std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(TESSAPHON_HOSTILE_SVG_DIR))
    files.push_back(entry.path().string());
  std::sort(files.begin(), files.end());
  return files;
}

void BM_HostileRefused(benchmark::State& state) {
  const std::string path = hostile_files().at(static_cast<std::size_t>(state.range(0)));
  std::ifstream in(path, std::ios::binary);
  const std::string bytes{std::istreambuf_iterator<char>(in), {}};
  state.SetLabel(std::filesystem::path(path).filename().string());
  for (auto _ : state) {
    auto tree = tessaphon::svg::load_svg(bytes, tessaphon::svg::SvgLimits{}, {});
    if (tree) {
      auto drawn = tessaphon::svg::render_guarded(
          *tree, tessaphon::svg::scale_transform(32 / tree->width(), 32 / tree->height()), 32, 32, 0,
          67108864);
      benchmark::DoNotOptimize(drawn.has_value());
    }
  }
}
BENCHMARK(BM_HostileRefused)->DenseRange(0, 21)->Unit(benchmark::kMillisecond);

}  // namespace

namespace {

// The guarded loading alone, without drawing.
void BM_IconsLoadOnly(benchmark::State& state) {
  const auto style = static_cast<IconStyle>(state.range(0));
  for (auto _ : state) {
    for (std::uint32_t i = 0; i < 281; ++i) {
      auto tree = tessaphon::ui_contract::load_svg_tree(tessaphon::ui_contract::icon_svg_text(i, style),
                                                        std::nullopt);
      benchmark::DoNotOptimize(tree.has_value());
    }
  }
}
BENCHMARK(BM_IconsLoadOnly)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

}  // namespace

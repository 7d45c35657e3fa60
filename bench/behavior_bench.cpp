// Dock workspace costs at realistic and at limit sizes. Goal: one Move transaction on a layout
// of 1,000 panels stays under 1 ms. Per-frame behaviours: a point test on a 1,000-vertex polygon
// (allocating nothing), fitting 1,000 tabs and a navigation step over 100,000 items each stay
// under 50 us.
#include <benchmark/benchmark.h>

#include <cstdint>

#include <cmath>

#include "tessaphon/base/testing/counting_allocator.hpp"
#include "tessaphon/behavior/dock/transaction.hpp"
#include "tessaphon/behavior/fit.hpp"
#include "tessaphon/behavior/hit.hpp"
#include "tessaphon/behavior/navigate.hpp"

namespace {

namespace d = tessaphon::behavior::dock;
using Panel = std::uint16_t;

// `panels` panels: a start dock with one column of 4-panel groups holding a tenth of them, the
// rest in a balanced tree of 4-panel tab groups.
d::Workspace<Panel> layout_of(int panels) {
  const int docked = panels / 10;
  d::Column<Panel> column;
  Panel next = 0;
  while (next < docked) {
    d::Group<Panel> g;
    for (int i = 0; i < 4 && next < docked; ++i) g.panels.push_back(next++);
    column.groups.push_back(std::move(g));
  }
  std::vector<d::Node<Panel>> leaves;
  while (next < panels) {
    std::vector<Panel> tabs;
    for (int i = 0; i < 4 && next < panels; ++i) tabs.push_back(next++);
    leaves.push_back(d::tabs_node<Panel>(std::move(tabs)));
  }
  bool along_x = true;
  while (leaves.size() > 1) {
    std::vector<d::Node<Panel>> upper;
    for (std::size_t i = 0; i + 1 < leaves.size(); i += 2)
      upper.push_back(d::split_node(along_x ? d::Axis::X : d::Axis::Y, d::SplitSize::ratio(0.5F), std::move(leaves[i]),
                                    std::move(leaves[i + 1])));
    if (leaves.size() % 2 == 1) upper.push_back(std::move(leaves.back()));
    leaves = std::move(upper);
    along_x = !along_x;
  }
  d::Node<Panel> root = d::split_node(d::Axis::X, d::SplitSize::ratio(0.2F),
                                      d::Node<Panel>{d::Dock<Panel>{d::DockEdge::Start, {std::move(column)}}},
                                      std::move(leaves.front()));
  return d::make_workspace<Panel>(std::move(root));
}

void BM_Validate(benchmark::State& state) {
  const auto w = layout_of(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(d::validate_dock_workspace(w));
}
BENCHMARK(BM_Validate)->Arg(1000)->Arg(4096);

void BM_Clone(benchmark::State& state) {
  const auto w = layout_of(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    d::Workspace<Panel> copy = w;
    benchmark::DoNotOptimize(copy);
  }
}
BENCHMARK(BM_Clone)->Arg(1000)->Arg(4096);

void BM_Lookup(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const auto w = layout_of(n);
  const auto last = static_cast<Panel>(n - 1);
  for (auto _ : state) benchmark::DoNotOptimize(d::find_panel_location(w.layout, last));
}
BENCHMARK(BM_Lookup)->Arg(1000)->Arg(4096);

// Moves a tree panel into the dock column and back, one transaction per iteration.
void BM_MoveTransaction(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  auto w = layout_of(n);
  const auto moved = static_cast<Panel>(n - 1);
  const d::Action<Panel> there{d::edit::Move<Panel>{moved, 1, d::TabPlacement<Panel>{}}};
  const d::Action<Panel> back{d::edit::Move<Panel>{moved, static_cast<Panel>(n - 2), d::TabPlacement<Panel>{}}};
  bool out = true;
  for (auto _ : state) {
    const auto r = d::apply_dock_edit<Panel>(w, out ? there : back, false);
    if (!r) state.SkipWithError("the move was refused");
    out = !out;
  }
}
BENCHMARK(BM_MoveTransaction)->Arg(1000)->Arg(4096)->Unit(benchmark::kMicrosecond);

namespace b = tessaphon::behavior;

// A wavy ring of 1,000 vertices; the point lies outside it, near an edge, so the thin-polygon
// test never cuts the walk short.
void BM_HitPolygon(benchmark::State& state) {
  std::vector<b::Vec2> ring;
  for (int i = 0; i < 1000; ++i) {
    const double a = 2 * M_PI * i / 1000;
    const double r = 200 + 20 * std::sin(a * 17);
    ring.push_back({static_cast<float>(r * std::cos(a)), static_cast<float>(r * std::sin(a))});
  }
  const b::HitGeometry polygon{b::HitPolygon{std::move(ring)}};
  const tessaphon::base::testing::AllocationCounter allocations;
  for (auto _ : state) benchmark::DoNotOptimize(b::hit_shape_contains(polygon, {230.0F, 3.0F}, 24.0F));
  state.counters["allocations"] = benchmark::Counter(static_cast<double>(allocations.count()),
                                                     benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_HitPolygon)->Unit(benchmark::kMicrosecond);

void BM_FitShrinkTabs(benchmark::State& state) {
  std::vector<float> widths;
  for (int i = 0; i < 1000; ++i) widths.push_back(static_cast<float>(60 + (i * 37) % 140));
  for (auto _ : state)
    benchmark::DoNotOptimize(b::fit_shrink_or_overflow(widths, 500, state.range(0) == 1, 20000.0F, 40.0F, 24.0F));
}
BENCHMARK(BM_FitShrinkTabs)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// Every tenth item is skipped; a page step walks far through the list.
struct ManyItems : b::NavItems {
  std::size_t len() const override { return 100000; }
  bool is_skipped(std::size_t i) const override { return i % 10 == 3; }
};

void BM_NavigateItems(benchmark::State& state) {
  const ManyItems items;
  for (auto _ : state) {
    b::NavCursor cursor;
    cursor.has_cursor = true;
    cursor.index = 50000;
    cursor.page = 1000;
    benchmark::DoNotOptimize(
        b::navigate_items(b::NavKind::List, 1, items, cursor, b::StepKind::PageDown, b::MoveFlags{}));
    benchmark::DoNotOptimize(b::navigate_items(b::NavKind::List, 1, items, cursor, b::StepKind::End, b::MoveFlags{}));
  }
}
BENCHMARK(BM_NavigateItems)->Unit(benchmark::kMicrosecond);

}  // namespace

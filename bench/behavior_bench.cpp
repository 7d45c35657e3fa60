// Dock workspace costs at realistic and at limit sizes. Goal: one Move transaction on a layout
// of 1,000 panels stays under 1 ms.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "tessaphon/behavior/dock/transaction.hpp"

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

}  // namespace

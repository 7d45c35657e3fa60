// Random layouts under random runs of every edit kind: whatever the edits, a transaction either
// commits a valid workspace or leaves the caller's workspace exactly as it was.
#include <gtest/gtest.h>

#include <random>

#include "dock_fixtures.hpp"

using namespace dock_fixtures;
using tessaphon::behavior::DockError;

namespace {

constexpr Panel kPool = 16;

struct Gen {
  std::mt19937_64 rng;
  int below(int n) { return static_cast<int>(rng() % static_cast<std::uint64_t>(n)); }
  bool coin() { return below(2) == 1; }
  Panel panel() { return static_cast<Panel>(below(kPool)); }
  // Mostly sensible numbers, now and then one that every check must refuse.
  float length() {
    const float table[] = {0.0F, 1.0F, 120.0F, 300.0F, 1000000.0F, -5.0F, 2e6F, NAN};
    return below(10) < 8 ? static_cast<float>(20 + below(400)) : table[below(8)];
  }
  std::optional<float> maybe_length() { return coin() ? std::optional<float>(length()) : std::nullopt; }
  d::SplitSize split_size() {
    const auto kind = static_cast<d::SplitSize::Kind>(below(3));
    return {kind, kind == d::SplitSize::Kind::Ratio ? static_cast<float>(below(12)) / 10.0F : length()};
  }
  d::Rect rect() {
    const float x = static_cast<float>(below(800));
    const float y = static_cast<float>(below(600));
    const float w = below(12) == 0 ? 0.0F : length();
    return {x, y, x + w, y + 200};
  }
  d::DockSide side() { return static_cast<d::DockSide>(below(5)); }
  d::DockEdge edge() { return static_cast<d::DockEdge>(below(2)); }
  d::DockPlacement<Panel> placement() {
    switch (below(6)) {
      case 0: return d::TabPlacement<Panel>{coin() ? std::optional<Panel>(panel()) : std::nullopt};
      case 1: return d::SplitPlacement{side()};
      case 2: return d::SplitSizedPlacement{side(), split_size(), split_size()};
      case 3: return d::GroupPlacement{coin(), maybe_length()};
      case 4: return d::ColumnPlacement{coin()};
      default: return d::EdgePlacement{side()};
    }
  }
  d::Target<Panel> target() {
    switch (below(3)) {
      case 0: return d::target::At<Panel>{panel(), placement()};
      case 1: return d::target::NewDock{edge()};
      default: return d::target::Float{rect(), coin() ? std::optional(edge()) : std::nullopt};
    }
  }

  std::vector<Panel> take(std::vector<Panel>& free, int most) {
    std::vector<Panel> out;
    const int n = 1 + below(most);
    for (int i = 0; i < n && !free.empty(); ++i) {
      out.push_back(free.back());
      free.pop_back();
    }
    return out;
  }
  std::optional<Node> centre(std::vector<Panel>& free, int depth) {
    if (free.empty()) return std::nullopt;
    const int kind = depth >= 3 ? below(2) : below(4);
    if (kind == 0) {
      auto panels = take(free, 3);
      return tabs(panels, static_cast<std::uint64_t>(below(static_cast<int>(panels.size()))));
    }
    if (kind == 1) return stack(take(free, 3));
    auto a = centre(free, depth + 1);
    auto b = centre(free, depth + 1);
    if (!a || !b) return a ? a : b;
    return d::split_node(kind == 2 ? d::Axis::X : d::Axis::Y, split_size_valid(), std::move(*a), std::move(*b));
  }
  d::SplitSize split_size_valid() { return d::SplitSize::ratio(static_cast<float>(1 + below(9)) / 10.0F); }
  Column random_column(std::vector<Panel>& free) {
    std::vector<Group> groups;
    const int n = 1 + below(2);
    for (int i = 0; i < n && !free.empty(); ++i) groups.push_back(group(take(free, 2)));
    Column c = column(std::move(groups));
    c.iconic = below(5) == 0;
    if (coin()) c.width = static_cast<float>(100 + below(200));
    if (below(4) == 0) c.steps = static_cast<std::uint16_t>(1 + below(4));
    return c;
  }

  Workspace layout() {
    std::vector<Panel> free;
    for (Panel p = 0; p < kPool; ++p) free.push_back(p);
    std::shuffle(free.begin(), free.end(), rng);
    free.resize(static_cast<std::size_t>(6 + below(8)));  // some panels stay unplaced
    std::optional<Node> root = centre(free, 0);
    for (const auto side : {d::DockEdge::Start, d::DockEdge::End}) {
      if (free.empty() || coin()) continue;
      std::vector<Column> columns;
      columns.push_back(random_column(free));
      if (columns.back().groups.empty()) continue;
      Node dk = dock(side, std::move(columns));
      if (!root) root = std::move(dk);
      else if (side == d::DockEdge::Start) root = hsplit(std::move(dk), std::move(*root), 0.2F);
      else root = hsplit(std::move(*root), std::move(dk), 0.8F);
    }
    std::vector<d::FloatingWindow<Panel>> floating;
    for (int i = below(3); i > 0 && !free.empty(); --i) {
      Column c = random_column(free);
      c.width.reset();
      auto w = window(static_cast<std::uint64_t>(below(5)) * 3 + static_cast<std::uint64_t>(i), std::move(c), rect_valid());
      if (coin()) w.edge = edge();
      floating.push_back(std::move(w));
    }
    return d::make_workspace<Panel>(std::move(root), std::move(floating));
  }
  d::Rect rect_valid() {
    const float x = static_cast<float>(below(800));
    return {x, 40, x + 300, 340};
  }

  Action action() {
    const Panel p = panel();
    switch (below(27)) {
      case 0: return d::edit::Move<Panel>{p, panel(), placement()};
      case 1: return d::edit::Float<Panel>{p, rect()};
      case 2: return d::edit::Close<Panel>{p};
      case 3: return d::edit::Activate<Panel>{p};
      case 4: return d::edit::Open<Panel>{p, coin() ? std::optional(panel()) : std::nullopt};
      case 5: return d::edit::OpenAt<Panel>{p, panel(), placement()};
      case 6: return d::edit::MoveFloating<Panel>{p, rect(), coin() ? std::optional(edge()) : std::nullopt};
      case 7: {
        std::vector<bool> path;
        for (int i = below(4); i > 0; --i) path.push_back(coin());
        return d::edit::ResizeSplit<Panel>{path, split_size()};
      }
      case 8: return d::edit::SetStackOpen<Panel>{p, coin()};
      case 9: return d::edit::ResizeStack<Panel>{p, maybe_length()};
      case 10: return d::edit::MoveGroup<Panel>{p, target()};
      case 11: return d::edit::StepGroup<Panel>{p, coin()};
      case 12: return d::edit::MoveColumn<Panel>{p, target()};
      case 13: return d::edit::MoveWindow<Panel>{p, target()};
      case 14: return d::edit::CloseGroup<Panel>{p};
      case 15: return d::edit::CloseWindow<Panel>{p};
      case 16: return d::edit::CloseOthers<Panel>{p};
      case 17: return d::edit::SetMinimized<Panel>{p, coin()};
      case 18: return d::edit::SetIconic<Panel>{p, coin()};
      case 19: return d::edit::ResizeColumn<Panel>{p, length()};
      case 20: return d::edit::SetColumnSteps<Panel>{p, static_cast<std::uint16_t>(below(3))};
      case 21: return d::edit::ResizeGroup<Panel>{p, maybe_length()};
      case 22: return d::edit::ResizeFlyoutWidth<Panel>{p, maybe_length()};
      case 23: return d::edit::MoveFlyoutTop<Panel>{p, maybe_length()};
      case 24: return d::edit::ResizeIconic<Panel>{p, maybe_length()};
      case 25: {
        std::optional<tessaphon::window::Placement> placement;
        if (coin()) placement = native_of(length(), 400);
        return d::edit::SetNative<Panel>{p, placement};
      }
      default: return d::edit::MovePanel<Panel>{p, target()};
    }
  }
};

// Rules that differ per panel and per run, the same within one transaction.
d::PanelRules scrambled_rules(std::uint64_t salt, Panel p) {
  const std::uint64_t bits = (salt ^ (p * 0x9E3779B97F4A7C15ULL)) * 0xBF58476D1CE4E5B9ULL;
  const auto flag = [&](int i) { return ((bits >> (8 * i + 3)) & 3U) != 0; };  // mostly allowed
  return {flag(0), flag(1), flag(2), flag(3), flag(4), flag(5), flag(6), flag(7)};
}

template <class Rules>
void run_and_check(Workspace& w, const std::vector<Action>& edits, bool locked, const Rules& rules, std::uint64_t seed) {
  const Saved layout = w.layout;
  const auto hidden = w.hidden;
  const auto floated = w.floated;
  const auto instance = w.instance_id;
  const auto revision = w.revision;
  const auto version = w.version;
  const auto result = d::dock_transaction<Panel>(w, edits, locked, rules);
  if (result) {
    ASSERT_TRUE(d::validate_dock_workspace(w)) << "seed " << seed << ": " << d::validate_dock_workspace(w).error();
    ASSERT_EQ(w.revision, revision + 1) << "seed " << seed;
    ASSERT_EQ(w.instance_id, instance) << "seed " << seed;
    for (const auto& [panel, where] : w.hidden)
      ASSERT_FALSE(d::layout_contains_panel(w.layout, panel)) << "seed " << seed << " panel " << panel;
    for (Panel p : *result) ASSERT_FALSE(d::layout_contains_panel(w.layout, p)) << "seed " << seed;
  } else {
    ASSERT_TRUE(w.layout == layout) << "seed " << seed << " failed with: " << result.error();
    ASSERT_TRUE(w.hidden == hidden) << "seed " << seed;
    ASSERT_TRUE(w.floated == floated) << "seed " << seed;
    ASSERT_EQ(w.revision, revision) << "seed " << seed;
    ASSERT_EQ(w.instance_id, instance) << "seed " << seed;
    ASSERT_EQ(w.version, version) << "seed " << seed;
  }
}

}  // namespace

TEST(DockTransactionProperty, CommitsValidWorkspacesOrChangesNothing) {
  std::size_t committed = 0;
  for (std::uint64_t seed = 1; seed <= 400; ++seed) {
    Gen gen{std::mt19937_64(seed)};
    Workspace w = gen.layout();
    ASSERT_TRUE(d::validate_dock_workspace(w)) << "seed " << seed << ": generated layout invalid";
    const int source = static_cast<int>(seed % 4);
    d::RulesTable<Panel> table;
    for (Panel p = 0; p < kPool; p += 2) table[p] = scrambled_rules(seed, p);
    const auto function = [seed](const Panel& p) { return scrambled_rules(seed * 7, p); };
    for (int step = 0; step < 30; ++step) {
      std::vector<Action> edits{gen.action()};
      if (gen.below(4) == 0) edits.push_back(gen.action());
      const bool locked = gen.below(4) == 0;
      const auto before = w.revision;
      switch (source) {
        case 0: run_and_check(w, edits, locked, d::BuiltInRules<Panel>{}, seed); break;
        case 1: run_and_check(w, edits, locked, d::UnrestrictedRules<Panel>{}, seed); break;
        case 2: run_and_check(w, edits, locked, function, seed); break;
        default: run_and_check(w, edits, locked, d::TableRules<Panel>{table}, seed); break;
      }
      if (HasFatalFailure()) return;
      committed += w.revision != before ? 1 : 0;
    }
  }
  // The generator must reach commits, not only refusals.
  EXPECT_GT(committed, 1000U);
}

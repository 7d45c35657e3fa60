#include "tessaphon/behavior/navigate.hpp"

#include <gtest/gtest.h>

#include <set>

namespace {

using namespace tessaphon::behavior;
using K = StepKind;

// A collection described by plain lists; every item valid unless listed as skipped.
struct Items : NavItems {
  std::size_t n = 0;
  std::set<std::size_t> skipped;
  std::vector<std::size_t> depths;
  std::set<std::size_t> parents, expanded;
  std::vector<std::size_t> rows;
  std::optional<std::size_t> lead;
  std::size_t columns = 1;
  std::vector<std::optional<Rect>> rects;

  std::size_t len() const override { return n; }
  std::size_t depth(std::size_t i) const override { return i < depths.size() ? depths[i] : 0; }
  bool has_children(std::size_t i) const override { return parents.contains(i); }
  bool is_expanded(std::size_t i) const override { return expanded.contains(i); }
  bool is_skipped(std::size_t i) const override { return skipped.contains(i); }
  std::optional<std::size_t> row_len(std::size_t r) const override {
    return r < rows.size() ? std::optional(rows[r]) : std::nullopt;
  }
  std::size_t column_count() const override { return columns; }
  std::optional<std::size_t> grid_lead() const override { return lead; }
  std::optional<Rect> item_rect(std::size_t i) const override { return i < rects.size() ? rects[i] : std::nullopt; }
};

Items list_of(std::size_t n) {
  Items it;
  it.n = n;
  return it;
}

NavCursor at(std::size_t i, std::size_t page = 1, bool wrap = false) {
  NavCursor c;
  c.has_cursor = true;
  c.index = i;
  c.anchor = i;
  c.page = page;
  c.wrap = wrap;
  return c;
}

NavAnswer go(NavKind kind, const Items& items, NavCursor c, K intent, std::size_t columns = 1, MoveFlags f = {}) {
  return navigate_items(kind, columns, items, c, intent, f);
}

constexpr NavAnswer moved(std::size_t i) { return {NavOutcome::Moved, i}; }
constexpr NavAnswer stays(std::size_t i) { return {NavOutcome::None, i}; }

TEST(Navigate, EmptyAndAllSkippedCollectionsNeverMove) {
  Items skipped = list_of(3);
  skipped.skipped = {0, 1, 2};
  for (const K k : {K::Left, K::Right, K::Up, K::Down, K::PageUp, K::PageDown, K::Home, K::End}) {
    NavCursor none;
    EXPECT_EQ(navigate_items(NavKind::List, 1, list_of(0), none, k, {}).outcome, NavOutcome::None);
    EXPECT_EQ(navigate_items(NavKind::List, 1, skipped, none, k, {}).outcome, NavOutcome::None);
    EXPECT_EQ(go(NavKind::List, skipped, at(1), k).outcome, NavOutcome::None);
  }
}

TEST(Navigate, WithoutACursorUpLandsOnTheLastAndDownOnTheFirst) {
  Items items = list_of(5);
  items.skipped = {0, 4};
  NavCursor up, down;
  EXPECT_EQ(navigate_items(NavKind::List, 1, items, up, K::Up, {true, false, false, 0}), moved(3));
  EXPECT_TRUE(up.anchored);
  EXPECT_EQ(navigate_items(NavKind::List, 1, items, down, K::Down, {}), moved(1));
  EXPECT_TRUE(down.has_cursor);
}

TEST(Navigate, ListSteps) {
  Items items = list_of(10);
  items.skipped = {3, 9};
  struct Case {
    const char* what;
    NavCursor cursor;
    K intent;
    NavAnswer want;
  };
  const Case cases[] = {
      {"down skips a skipped item", at(2), K::Down, moved(4)},
      {"up at the top stays", at(0), K::Up, stays(0)},
      {"up wraps to the last valid", at(0, 1, true), K::Up, moved(8)},
      {"down wraps past the skipped end", at(8, 1, true), K::Down, moved(0)},
      {"page down takes page valid items", at(0, 3), K::PageDown, moved(4)},
      {"page down stops at the end", at(6, 5), K::PageDown, moved(8)},
      {"page down at the end wraps", at(8, 5, true), K::PageDown, moved(0)},
      {"page up", at(8, 2), K::PageUp, moved(6)},
      {"home", at(5), K::Home, moved(0)},
      {"end skips the skipped last item", at(5), K::End, moved(8)},
      {"a cursor past the end counts as the last item", at(99), K::Up, moved(8)},
  };
  for (const Case& c : cases) EXPECT_EQ(go(NavKind::List, items, c.cursor, c.intent), c.want) << c.what;
}

TEST(Navigate, TreeExpandsCollapsesAndClimbs) {
  // 0 root (expanded) > 1 child (collapsed, has children), 2 leaf; 3 root (collapsed).
  Items tree = list_of(4);
  tree.depths = {0, 1, 1, 0};
  tree.parents = {0, 1, 3};
  tree.expanded = {0};
  struct Case {
    const char* what;
    std::size_t at;
    K intent;
    NavAnswer want;
  };
  const Case cases[] = {
      {"right on a collapsed parent expands it", 1, K::Right, {NavOutcome::Expand, 1}},
      {"right on an expanded parent enters its first child", 0, K::Right, moved(1)},
      {"left on an expanded parent collapses it", 0, K::Left, {NavOutcome::Collapse, 0}},
      {"left on a collapsed child goes to its parent", 1, K::Left, moved(0)},
      {"left on a leaf goes to its parent", 2, K::Left, moved(0)},
      {"left on a top-level collapsed item does nothing", 3, K::Left, stays(3)},
      {"down walks the rows", 2, K::Down, moved(3)},
  };
  for (const Case& c : cases) EXPECT_EQ(go(NavKind::Tree, tree, at(c.at), c.intent), c.want) << c.what;
}

TEST(Navigate, Grids) {
  const Items items = list_of(10);  // 4 columns: rows 0-3, 4-7, 8-9
  Items led = list_of(10);
  led.lead = 2;  // positions 2.. hold items 0..: rows [_, _, 0, 1], [2..5], [6..9]
  struct Case {
    const char* what;
    NavKind kind;
    const Items* items;
    std::size_t at;
    K intent;
    MoveFlags flags;
    NavAnswer want;
  };
  const Case cases[] = {
      {"strict grid stops at the row's end", NavKind::GridStrict, &items, 3, K::Right, {}, stays(3)},
      {"run-on grid moves on to the next row", NavKind::GridRunOn, &items, 3, K::Right, {}, moved(4)},
      {"strict grid stops at the row's start", NavKind::GridStrict, &items, 4, K::Left, {}, stays(4)},
      {"down a row", NavKind::GridStrict, &items, 5, K::Down, {}, moved(9)},
      {"down past the last item stays", NavKind::GridStrict, &items, 6, K::Down, {}, stays(6)},
      {"up from the first row stays", NavKind::GridStrict, &items, 2, K::Up, {}, stays(2)},
      {"page down falls back to the last row's column", NavKind::GridStrict, &items, 1, K::PageDown, {}, moved(9)},
      {"page up falls back to the first row's column", NavKind::GridStrict, &items, 9, K::PageUp, {}, moved(1)},
      {"lead: row start", NavKind::GridStrict, &led, 4, K::Home, {}, moved(2)},
      {"lead: row end", NavKind::GridStrict, &led, 4, K::End, {}, moved(5)},
      {"lead: jump home", NavKind::GridStrict, &led, 4, K::Home, {false, true, false, 0}, moved(0)},
      {"lead: home in the first row", NavKind::GridStrict, &led, 1, K::Home, {}, moved(0)},
      {"lead: strict right stops at the row's end", NavKind::GridStrict, &led, 1, K::Right, {}, stays(1)},
      {"lead: page up into the lead's column goes one row down", NavKind::GridStrict, &led, 6, K::PageUp, {},
       moved(2)},
      {"without lead: home is the first item", NavKind::GridStrict, &items, 6, K::Home, {}, moved(0)},
  };
  for (const Case& c : cases) {
    NavCursor cursor = at(c.at, 5);
    EXPECT_EQ(navigate_items(c.kind, 4, *c.items, cursor, c.intent, c.flags), c.want) << c.what;
  }
}

TEST(Navigate, RowsSkipRowsWhoseTargetIsSkipped) {
  Items rows = list_of(9);
  rows.rows = {3, 2, 4};  // 0-2, 3-4, 5-8
  rows.skipped = {4};
  EXPECT_EQ(go(NavKind::Rows, rows, at(7), K::Up), moved(2));     // row 1 column 2 clamps to 4, skipped
  EXPECT_EQ(go(NavKind::Rows, rows, at(1), K::Down), moved(6));   // row 1 column 1 is item 4: skipped
  EXPECT_EQ(go(NavKind::Rows, rows, at(0), K::Down), moved(3));
  EXPECT_EQ(go(NavKind::Rows, rows, at(2), K::Right), moved(3));
  EXPECT_EQ(go(NavKind::Rows, rows, at(0, 2), K::PageDown), moved(5));
  EXPECT_EQ(go(NavKind::Rows, rows, at(0, 1), K::PageDown), moved(3));
  Items orphan = list_of(5);
  orphan.rows = {2};
  EXPECT_EQ(go(NavKind::Rows, orphan, at(3), K::Up).outcome, NavOutcome::NoPlace);
}

TEST(Navigate, TableMovesTheFocusedColumn) {
  Items table = list_of(4);
  table.columns = 3;
  NavCursor c = at(1);
  EXPECT_EQ(navigate_items(NavKind::Table, 1, table, c, K::Right, {}), (NavAnswer{NavOutcome::ColumnChanged, 1}));
  EXPECT_EQ(c.column, 1u);
  EXPECT_EQ(navigate_items(NavKind::Table, 1, table, c, K::End, {}), (NavAnswer{NavOutcome::ColumnChanged, 1}));
  EXPECT_EQ(navigate_items(NavKind::Table, 1, table, c, K::Right, {}), stays(1));
  EXPECT_EQ(c.column, 2u);
  EXPECT_EQ(navigate_items(NavKind::Table, 1, table, c, K::End, {false, true, false, 0}), moved(3));
  EXPECT_EQ(navigate_items(NavKind::Table, 1, table, c, K::Up, {}), moved(2));
  EXPECT_EQ(c.column, 2u);
}

TEST(Navigate, FreeLayoutPrefersTheDirectionOverTheOffsetAcross) {
  Items free = list_of(4);
  const auto box = [](float x, float y) { return Rect{{x - 1, y - 1}, {x + 1, y + 1}}; };
  free.rects = {box(0, 0), box(10, 0), box(8, 5), box(-3, -40)};
  EXPECT_EQ(go(NavKind::Free, free, at(0), K::Right), moved(1));  // 10 + 0 < 8 + 10
  EXPECT_EQ(go(NavKind::Free, free, at(0), K::Up), moved(3));
  EXPECT_EQ(go(NavKind::Free, free, at(3), K::Up), stays(3));
  free.rects[0].reset();
  EXPECT_EQ(go(NavKind::Free, free, at(0), K::Right).outcome, NavOutcome::NoPlace);
}

TEST(Navigate, ExtendKeepsTheAnchorWhereTheFirstMoveStarted) {
  const Items items = list_of(10);
  NavCursor c = at(4);
  const MoveFlags extend{true, false, false, 0};
  navigate_items(NavKind::List, 1, items, c, K::Down, extend);
  navigate_items(NavKind::List, 1, items, c, K::Down, extend);
  EXPECT_EQ(c.index, 6u);
  EXPECT_TRUE(c.anchored);
  EXPECT_EQ(c.anchor, 4u);
  navigate_items(NavKind::List, 1, items, c, K::Down, {});
  EXPECT_FALSE(c.anchored);
  EXPECT_EQ(c.anchor, 7u);
}

}  // namespace

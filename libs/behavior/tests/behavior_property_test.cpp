// Seeded random inputs with NaN, infinities, negatives and huge values: every behaviour answers
// without crashing or looping, and keeps the promises its callers rely on.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numeric>
#include <random>

#include "tessaphon/behavior/divider.hpp"
#include "tessaphon/behavior/fit.hpp"
#include "tessaphon/behavior/grid.hpp"
#include "tessaphon/behavior/hit.hpp"
#include "tessaphon/behavior/intent.hpp"
#include "tessaphon/behavior/navigate.hpp"
#include "tessaphon/behavior/steps.hpp"
#include "tessaphon/behavior/window_placement.hpp"

namespace {

using namespace tessaphon::behavior;

struct Gen {
  std::mt19937_64 rng;
  std::size_t below(std::size_t n) { return static_cast<std::size_t>(rng() % n); }
  bool coin() { return below(2) == 1; }
  // Mostly ordinary lengths, now and then one a sanitiser must handle.
  float length() {
    constexpr float kOdd[] = {NAN, INFINITY, -INFINITY, -5.0F, 0.0F, 3e38F, -3e38F, 1e7F, 1e-40F};
    if (below(4) == 0) return kOdd[below(std::size(kOdd))];
    return std::uniform_real_distribution<float>(0.0F, 600.0F)(rng);
  }
  float finite() { return std::uniform_real_distribution<float>(-1e5F, 1e5F)(rng); }
  Vec2 point() { return {length(), length()}; }
  std::vector<float> lengths(std::size_t max_count) {
    std::vector<float> out(below(max_count + 1));
    for (float& x : out) x = length();
    return out;
  }
  std::vector<Vec2> points(std::size_t max_count) {
    std::vector<Vec2> out(below(max_count + 1));
    for (Vec2& p : out) p = point();
    return out;
  }
  HitGeometry geometry(int depth = 0) {
    switch (below(depth < 3 ? 7 : 6)) {
      case 0: return {Rect{point(), point()}};
      case 1: return {HitCircle{point(), length()}};
      case 2: return {HitSegment{point(), point()}};
      case 3: return {HitPolyline{points(6), coin(), length()}};
      case 4: return {HitPolygon{points(6)}};
      case 5: return {HitOutsidePolygon{Rect{point(), point()}, points(6)}};
      default: {
        HitExcluding e;
        e.shape = std::make_unique<HitGeometry>(geometry(depth + 1));
        for (std::size_t i = below(3); i > 0; --i) e.holes.push_back({point(), length()});
        return {std::move(e)};
      }
    }
  }
};

constexpr int kRounds = 3000;

float visible_sum(const FitResult& r) {
  float sum = 0.0F;
  for (const auto& v : r.visible) sum += v.width;
  return sum;
}

TEST(BehaviorProperties, HitShapesAnswerForAnyInput) {
  Gen g{std::mt19937_64(0x5eed0001)};
  for (int round = 0; round < kRounds; ++round) {
    const HitGeometry shape = g.geometry();
    const Vec2 p = g.point();
    const float min_across = g.length();
    const bool hit = hit_shape_contains(shape, p, min_across);
    // A NaN coordinate never hits.
    if (std::isnan(p.x) || std::isnan(p.y)) EXPECT_FALSE(hit) << round;
    hit_shape_bounds(shape);
    const HitGeometry moved = hit_shape_translate(shape, g.point());
    hit_shape_contains(moved, g.point(), g.length());
  }
}

TEST(BehaviorProperties, FitsNeverHandOutMoreThanTheWidth) {
  Gen g{std::mt19937_64(0x5eed0002)};
  for (int round = 0; round < kRounds; ++round) {
    const std::vector<float> widths = g.lengths(12);
    const float available = g.length();
    const float budget = std::isfinite(available) ? std::clamp(available, 0.0F, 1000000.0F) : 0.0F;
    const float slack = budget * 1e-5F + 1e-3F;
    const std::size_t active = g.below(16);
    const FitResult shrink = fit_shrink_or_overflow(widths, active, g.coin(), available, g.length(), g.length());
    EXPECT_LE(visible_sum(shrink) + shrink.overflow_width, budget + slack) << round;
    EXPECT_EQ(shrink.visible.size() + shrink.overflow.size(), widths.size()) << round;
    std::vector<std::uint8_t> preferred(g.below(14));
    for (auto& f : preferred) f = static_cast<std::uint8_t>(g.below(3));
    const FitResult kept = fit_preferred_or_overflow(widths, active, preferred, available, g.length());
    EXPECT_LE(visible_sum(kept) + kept.overflow_width, budget + slack) << round;
    for (const FitResult* r : {&shrink, &kept})
      for (const auto& v : r->visible) EXPECT_TRUE(std::isfinite(v.width) && v.width >= 0.0F) << round;

    std::vector<GroupFitItem> items(g.below(10));
    for (auto& it : items)
      it = {g.coin(), g.length(), g.length(), static_cast<std::uint16_t>(g.below(3)),
            static_cast<FitPolicy>(g.below(3))};
    const GroupFitResult grouped = fit_collapse_or_hide(items, available, g.length(), g.length(), g.length());
    EXPECT_EQ(grouped.shown.size() + grouped.hidden.size(), items.size()) << round;
  }
}

TEST(BehaviorProperties, FiniteDividerDragsKeepThePanesSum) {
  Gen g{std::mt19937_64(0x5eed0003)};
  for (int round = 0; round < kRounds; ++round) {
    std::vector<Pane> panes(g.below(6));
    for (Pane& p : panes) {
      p.size = std::uniform_real_distribution<float>(0.0F, 1000.0F)(g.rng);
      p.min = std::uniform_real_distribution<float>(0.0F, 1200.0F)(g.rng);
      p.max = std::uniform_real_distribution<float>(0.0F, 2000.0F)(g.rng);
    }
    const float target = g.coin() ? g.finite() : g.length();
    const std::vector<float> sizes = divider_drag(panes, g.below(7), g.coin(), target);
    ASSERT_EQ(sizes.size(), panes.size());
    double before = 0.0, after = 0.0;
    for (std::size_t i = 0; i < panes.size(); ++i) {
      before += panes[i].size;
      after += sizes[i];
      // A pane never grows past its maximum unless it already was there, nor shrinks below its
      // minimum unless it already was there.
      EXPECT_LE(sizes[i], std::max(panes[i].size, panes[i].max) + 1e-3F) << round;
      EXPECT_GE(sizes[i], std::min(panes[i].size, panes[i].min) - 1e-3F) << round;
    }
    EXPECT_NEAR(after, before, 1e-2) << round;
  }
}

TEST(BehaviorProperties, SteppedValuesStayWithinTheirBounds) {
  Gen g{std::mt19937_64(0x5eed0004)};
  const auto any = [&] { return static_cast<double>(g.coin() ? g.finite() : g.length()); };
  for (int round = 0; round < kRounds; ++round) {
    const SteppedValue v{any(), any(), any(), any(), any(), any()};
    const auto kind = static_cast<StepKind>(g.below(8));
    const tessaphon::keymap::Modifiers mods{g.coin(), g.coin(), g.coin(), g.coin()};
    if (const auto got = step_value_by_key(v, g.coin(), kind, mods)) {
      EXPECT_LE(v.min, v.max) << round;
      if (!std::isnan(*got)) {
        EXPECT_GE(*got, v.min) << round;
        EXPECT_LE(*got, v.max) << round;
      }
    }
    const SpanInBounds span{any(), any(), any(), any()};
    step_span_in_bounds(span, kind);
    const Vec2 c = clamp_offset(g.point(), g.length());
    EXPECT_TRUE(std::isfinite(c.x) && std::isfinite(c.y)) << round;
    AutoScrollState state{static_cast<std::uint32_t>(g.below(2)), g.length(), 0};
    const Vec2 s = auto_scroll_step(state, g.coin(), g.point(), g.coin(), g.coin() ? g.length() : NAN);
    EXPECT_FALSE(std::isnan(s.y)) << round;
  }
}

TEST(BehaviorProperties, SanitisedPlacementsAreUsable) {
  Gen g{std::mt19937_64(0x5eed0005)};
  for (int round = 0; round < kRounds; ++round) {
    tessaphon::window::Placement p;
    p.normal.pos = {g.length(), g.length()};
    p.normal.size = {g.coin() ? g.length() : std::uniform_real_distribution<float>(1.0F, 100000.0F)(g.rng),
                     g.coin() ? g.length() : std::uniform_real_distribution<float>(1.0F, 100000.0F)(g.rng)};
    p.scale = g.length();
    p.zoom = g.length();
    if (g.coin()) p.position_px = std::array{static_cast<std::int32_t>(g.rng()), static_cast<std::int32_t>(g.rng())};
    const auto s = sanitize_placement(p);
    if (s) {
      for (const float x : s->normal.size) EXPECT_TRUE(x >= 1.0F && x <= 100000.0F) << round;
      for (const float x : s->normal.pos) EXPECT_TRUE(std::isfinite(x)) << round;
      EXPECT_TRUE(std::isfinite(s->scale) && s->scale > 0.0F) << round;
      EXPECT_TRUE(std::isfinite(s->zoom)) << round;
    }
    std::vector<Monitor> monitors(g.below(4));
    for (Monitor& m : monitors) {
      m.key.name = g.coin() ? "A" : "B";
      m.position = {static_cast<std::int32_t>(g.rng()), static_cast<std::int32_t>(g.below(3) * 1000)};
      m.size = {static_cast<std::uint32_t>(g.rng()), static_cast<std::uint32_t>(g.below(5000))};
      m.key.size_px = m.size;
      m.scale = g.length();
      if (g.coin()) m.work_area = Monitor::Area{m.position, {static_cast<std::uint32_t>(g.below(4000)), 1000}};
    }
    WindowRequest request{{g.length(), g.length()}, {g.length(), g.length()}, {g.length(), g.length()}, g.coin(),
                          g.coin()};
    const auto restored = restore_window_placement(p, monitors, g.coin(), g.below(5), request);
    EXPECT_TRUE(std::isfinite(restored.scale) && restored.scale > 0.0F) << round;
    for (const float x : restored.normal.pos) EXPECT_TRUE(std::isfinite(x)) << round;
    for (const float x : restored.normal.size) EXPECT_GE(x, 1.0F) << round;
  }
}

// A collection of random validity for navigation of every kind.
struct RandomItems : NavItems {
  std::vector<bool> skipped;
  std::vector<std::size_t> depths, rows;
  std::optional<std::size_t> lead;
  std::size_t columns = 1;
  std::vector<std::optional<Rect>> rects;
  std::size_t len() const override { return skipped.size(); }
  std::size_t depth(std::size_t i) const override { return depths[i]; }
  bool has_children(std::size_t i) const override { return depths[i] % 2 == 0; }
  bool is_expanded(std::size_t i) const override { return i % 3 == 0; }
  bool is_skipped(std::size_t i) const override { return skipped[i]; }
  std::optional<std::size_t> row_len(std::size_t r) const override {
    return r < rows.size() ? std::optional(rows[r]) : std::nullopt;
  }
  std::int64_t row_shift(std::size_t from, std::size_t to) const override {
    return static_cast<std::int64_t>(from) - static_cast<std::int64_t>(to);
  }
  std::size_t column_count() const override { return columns; }
  std::optional<std::size_t> grid_lead() const override { return lead; }
  std::optional<Rect> item_rect(std::size_t i) const override { return rects[i]; }
};

TEST(BehaviorProperties, NavigationLandsOnValidItems) {
  Gen g{std::mt19937_64(0x5eed0006)};
  for (int round = 0; round < kRounds; ++round) {
    RandomItems items;
    const std::size_t n = g.below(30);
    for (std::size_t i = 0; i < n; ++i) {
      items.skipped.push_back(g.below(4) == 0);
      items.depths.push_back(g.below(3));
      items.rects.push_back(g.coin() ? std::optional(Rect{g.point(), g.point()}) : std::nullopt);
    }
    for (std::size_t left = n + g.below(3); left > 0;) {
      const std::size_t r = std::min(left, g.below(6));
      items.rows.push_back(r);
      left -= r;
      if (items.rows.size() > 64) break;
    }
    if (g.coin()) items.lead = g.below(9);
    items.columns = g.below(5);
    NavCursor cursor;
    cursor.has_cursor = g.coin();
    cursor.index = g.below(40);
    cursor.page = g.coin() ? g.below(5) : std::numeric_limits<std::size_t>::max();
    cursor.wrap = g.coin();
    cursor.column = g.below(6);
    const auto kind = static_cast<NavKind>(g.below(7));
    const std::size_t before = cursor.index;
    const bool had_cursor = cursor.has_cursor;
    const NavAnswer a = navigate_items(kind, g.below(6), items, cursor, static_cast<StepKind>(g.below(8)),
                                       MoveFlags{g.coin(), g.coin(), false, 0});
    if (a.outcome == NavOutcome::Moved) {
      ASSERT_LT(a.index, n) << round;
      EXPECT_EQ(cursor.index, a.index) << round;
      // A cursor past the end is pulled back onto the last item, whatever that item is; every
      // other move lands on an item that takes the cursor.
      const bool pulled_back = had_cursor && before >= n && a.index == n - 1;
      if (!pulled_back) EXPECT_FALSE(items.skipped[a.index]) << round;
      if (had_cursor) EXPECT_NE(a.index, before) << round;
    }
  }
}

TEST(BehaviorProperties, GridsAndIntentsTakeAnyInput) {
  Gen g{std::mt19937_64(0x5eed0007)};
  for (int round = 0; round < kRounds / 3; ++round) {
    std::vector<GridTrack> tracks(g.below(5));
    for (auto& t : tracks) t = {static_cast<std::uint32_t>(g.below(6)), g.length()};
    GridMeasure m{g.lengths(5), g.lengths(5), g.lengths(5)};
    GridState s = g.coin() ? grid_new(Rect{g.point(), g.point()}, g.coin(), tracks, m, g.length(), g.length())
                           : grid_new_measuring(Rect{g.point(), g.point()}, g.coin(), tracks, m, g.length(),
                                                g.length());
    s.measuring = g.coin();
    s.auto_room_mode = g.coin();
    for (std::size_t i = g.below(12); i > 0; --i) {
      grid_peek_cell(s);
      grid_cell_room(s);
      grid_place_cell(s, g.length(), g.length());
    }
    grid_wants_remeasure(s);
    const auto key = static_cast<tessaphon::keymap::Key>(g.below(tessaphon::keymap::kKeyCount));
    KeyContext cx;
    cx.reorder_mode = static_cast<std::uint8_t>(g.below(4));
    cx.edits_text = g.coin();
    cx.single_line = g.coin();
    cx.arrows_off = g.coin();
    cx.horizontal = g.coin();
    key_intent(g.coin(), key, {g.coin(), g.coin(), g.coin(), g.coin()}, cx);
  }
}

}  // namespace

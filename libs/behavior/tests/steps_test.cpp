#include "tessaphon/behavior/steps.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using namespace tessaphon::behavior;
using tessaphon::keymap::Modifiers;
using Span = std::optional<std::pair<double, double>>;

TEST(StepSpan, PagesAndPinsWithinTheBounds) {
  struct Case {
    const char* what;
    SpanInBounds span;
    StepKind kind;
    Span want;
  };
  const Case cases[] = {
      {"page up", {0, 1000, 200, 300}, StepKind::PageUp, Span{{100, 200}}},
      {"page up to the start", {0, 1000, 100, 200}, StepKind::PageUp, Span{{0, 100}}},
      {"page up at the start stays", {0, 1000, 0, 100}, StepKind::PageUp, Span{{0, 100}}},
      {"page down", {0, 1000, 200, 300}, StepKind::PageDown, Span{{300, 400}}},
      {"end", {0, 1000, 200, 300}, StepKind::End, Span{{900, 1000}}},
      {"home", {0, 1000, 200, 300}, StepKind::Home, Span{{0, 100}}},
      {"a span longer than the bounds pages to min", {0, 100, 0, 300}, StepKind::PageDown, Span{{0, 300}}},
      {"and ends at min", {0, 100, 0, 300}, StepKind::End, Span{{0, 300}}},
      {"arrows give nothing", {0, 1000, 200, 300}, StepKind::Left, std::nullopt},
      {"a NaN min gives nothing", {NAN, 1000, 200, 300}, StepKind::PageUp, std::nullopt},
      {"nor does Home with a NaN min", {NAN, 1000, 200, 300}, StepKind::Home, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(step_span_in_bounds(c.span, c.kind), c.want) << c.what;
}

TEST(StepValue, StepsByKeyWithinTheBounds) {
  const SteppedValue v{5, 0, 10, 1, 4, 0.1};
  const Modifiers none{}, cmd{.cmd = true}, alt{.alt = true}, both{.cmd = true, .alt = true};
  struct Case {
    const char* what;
    SteppedValue value;
    bool vertical;
    StepKind kind;
    Modifiers mods;
    std::optional<double> want;
  };
  const Case cases[] = {
      {"up", v, true, StepKind::Up, none, 6},
      {"page down", v, true, StepKind::PageDown, none, 1},
      {"cmd steps a page", v, true, StepKind::Down, cmd, 1},
      {"alt steps finely", v, true, StepKind::Up, alt, 5.1},
      {"cmd and alt step normally", v, true, StepKind::Up, both, 6},
      {"end", v, true, StepKind::End, none, 10},
      {"home", v, false, StepKind::Home, none, 0},
      {"page up ignores the orientation", v, false, StepKind::PageUp, none, 9},
      {"cmd steps a page to the right", v, false, StepKind::Right, cmd, 9},
      {"clamped at max", {8, 0, 10, 1, 4, 0.1}, false, StepKind::Right, cmd, 10},
      {"clamped at min", {1, 0, 10, 1, 4, 0.1}, false, StepKind::PageDown, none, 0},
      {"left on a vertical value is not ours", v, true, StepKind::Left, none, std::nullopt},
      {"up on a horizontal value is not ours", v, false, StepKind::Up, none, std::nullopt},
      {"min above max gives nothing", {5, 10, 0, 1, 4, 0.1}, true, StepKind::Up, none, std::nullopt},
      {"not even Home", {5, 10, 0, 1, 4, 0.1}, true, StepKind::Home, none, std::nullopt},
      {"a NaN min gives nothing", {5, NAN, 10, 1, 4, 0.1}, true, StepKind::Up, none, std::nullopt},
      {"a NaN max gives nothing", {5, 0, NAN, 1, 4, 0.1}, true, StepKind::End, none, std::nullopt},
  };
  for (const Case& c : cases) {
    const auto got = step_value_by_key(c.value, c.vertical, c.kind, c.mods);
    ASSERT_EQ(got.has_value(), c.want.has_value()) << c.what;
    if (got) {
      EXPECT_NEAR(*got, *c.want, 1e-12) << c.what;
    }
  }
}

TEST(ClampOffset, ClampsEachComponent) {
  struct Case {
    const char* what;
    Vec2 offset;
    float limit;
    Vec2 want;
  };
  const Case cases[] = {
      {"non-finite component becomes 0", {NAN, 30}, 20, {0, 20}},
      {"both signs", {-50, 5}, 20, {-20, 5}},
      {"infinity is not finite", {INFINITY, -INFINITY}, 20, {0, 0}},
      {"a negative limit counts as 0", {7, -7}, -5, {0, 0}},
      {"a NaN limit counts as 0", {7, -7}, NAN, {0, 0}},
      {"an infinite limit holds everything finite", {1e30F, -1e30F}, INFINITY, {1e30F, -1e30F}},
  };
  for (const Case& c : cases) EXPECT_EQ(clamp_offset(c.offset, c.limit), c.want) << c.what;
}

TEST(AutoScroll, SpeedGrowsPastTheDeadZone) {
  AutoScrollState s{1, 100, 0};
  EXPECT_EQ(auto_scroll_step(s, true, {0, 115}, false, 0.05), (Vec2{0, 0}));
  EXPECT_EQ(s.ticks, 0u);
  const Vec2 down = auto_scroll_step(s, true, {0, 116}, false, 0.5);
  EXPECT_NEAR(down.y, -1.783F, 0.001F);
  EXPECT_EQ(s.ticks, 1u);
  EXPECT_NEAR(auto_scroll_step(s, false, {0, 116}, true, 0.5).y, 1.783F, 0.001F);
  EXPECT_EQ(s.ticks, 1u);
  EXPECT_GT(auto_scroll_step(s, true, {0, 50}, false, 0.05).y, 0.0F);
  EXPECT_EQ(auto_scroll_step(s, true, {0, 116}, false, NAN), (Vec2{0, 0}));
  EXPECT_EQ(s.ticks, 2u);  // the NaN frame counted no tick
  AutoScrollState full{1, 0, std::numeric_limits<std::uint32_t>::max()};
  auto_scroll_step(full, true, {0, 500}, false, 0.01);
  EXPECT_EQ(full.ticks, std::numeric_limits<std::uint32_t>::max());
  AutoScrollState idle{0, 0, 0};
  EXPECT_EQ(auto_scroll_step(idle, true, {0, 500}, false, 0.01), (Vec2{0, 0}));
}

TEST(PlaceInSpan, PlacesOneChild) {
  const PlaceSpan span{10, 2, 110, 77, false};
  // Fits: takes its length, its trail is taken from the rest.
  SpanPlacement p = place_in_span({30, 0, 5}, span, false, 1000, 4, 0, 0);
  EXPECT_EQ(p, (SpanPlacement{10, 40, 2, 6, 45, 110, 2, 77, false}));
  // At the end, shifted by 3 past its base.
  p = place_in_span({30, 0, 5}, {10, 2, 110, 77, true}, true, 1000, 4, 1, 4);
  EXPECT_EQ(p, (SpanPlacement{80, 110, 5, 9, 10, 75, 2, 77, false}));
  // Capped by max_length, the room stays the full length.
  p = place_in_span({30, 0, 5}, span, true, 20, 0, 5, 1);
  EXPECT_EQ(p, (SpanPlacement{10, 30, 2, 2, 45, 110, 6, 77, false}));
  // Wants more than the span: stretches over it.
  p = place_in_span({30, 500, 5}, span, false, 1000, 4, 0, 0);
  EXPECT_EQ(p, (SpanPlacement{10, 110, 2, 6, 10, 110, 11, 77, true}));
}

}  // namespace

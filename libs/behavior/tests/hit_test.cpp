#include "tessaphon/behavior/hit.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using namespace tessaphon::behavior;

HitGeometry rect(float x0, float y0, float x1, float y1) { return {Rect{{x0, y0}, {x1, y1}}}; }

// A five-pointed star drawn as one self-crossing path around (0, 0), outer radius 100.
std::vector<Vec2> star() {
  std::vector<Vec2> v;
  for (int k = 0; k < 5; ++k) {
    const double a = -M_PI / 2 + k * 4 * M_PI / 5;
    v.push_back({static_cast<float>(100 * std::cos(a)), static_cast<float>(100 * std::sin(a))});
  }
  return v;
}

TEST(HitShape, PointTestsWithTheirTargetSize) {
  const auto excluding = [] {
    HitExcluding e;
    e.shape = std::make_unique<HitGeometry>(rect(-20, -20, 20, 20));
    e.holes.push_back({{0, 0}, 5});
    return HitGeometry{std::move(e)};
  };
  struct Case {
    const char* what;
    HitGeometry shape;
    Vec2 p;
    float min_across;
    bool hit;
  };
  Case cases[] = {
      {"small rect grows to 24: 7 left of its edge", rect(0, 0, 10, 10), {-7, 5}, 24, true},
      {"small rect grows to 24: 7.5 left misses", rect(0, 0, 10, 10), {-7.5F, 5}, 24, false},
      {"large rect is tested unchanged", rect(0, 0, 100, 100), {-1, 50}, 24, false},
      {"rect edges are inside", rect(0, 0, 10, 10), {10, 10}, 0, true},
      {"segment keeps 4 units with no target size", {HitSegment{{0, 0}, {100, 0}}}, {50, 4}, 0, true},
      {"segment beyond 4 units misses", {HitSegment{{0, 0}, {100, 0}}}, {50, 4.5F}, 0, false},
      {"segment takes half of 20", {HitSegment{{0, 0}, {100, 0}}}, {50, 10}, 20, true},
      {"segment past its end measures to the end", {HitSegment{{0, 0}, {100, 0}}}, {104, 3}, 0, false},
      {"small circle grows to half the target", {HitCircle{{0, 0}, 2}}, {0, 10}, 20, true},
      {"small circle: beyond half misses", {HitCircle{{0, 0}, 2}}, {0, 10.5F}, 20, false},
      {"circle with NaN target keeps its radius", {HitCircle{{0, 0}, 2}}, {0, 2}, NAN, true},
      {"open polyline of one point never hits", {HitPolyline{{{0, 0}}, false, 5}}, {0, 0}, 0, false},
      {"closed polyline of one point hits near it", {HitPolyline{{{0, 0}}, true, 5}}, {3, 4}, 0, true},
      {"closed polyline of one point takes half the target", {HitPolyline{{{0, 0}}, true, 1}}, {0, 6}, 12, true},
      {"polyline closing edge counts when closed", {HitPolyline{{{0, 0}, {10, 0}, {10, 10}}, true, 1}}, {5, 5.5F}, 0,
       true},
      {"polyline without closing edge", {HitPolyline{{{0, 0}, {10, 0}, {10, 10}}, false, 1}}, {5, 5.5F}, 0, false},
      {"star centre is outside by even-odd", {HitPolygon{star()}}, {0, 0}, 24, false},
      {"star arm is inside", {HitPolygon{star()}}, {0, -80}, 24, true},
      {"large star is not widened", {HitPolygon{star()}}, {0, -101}, 24, false},
      {"thin polygon is widened to the target", {HitPolygon{{{0, 0}, {100, 0}, {100, 3}, {0, 3}}}}, {50, 13}, 24,
       true},
      {"thin polygon: beyond half misses", {HitPolygon{{{0, 0}, {100, 0}, {100, 3}, {0, 3}}}}, {50, 15.5F}, 24,
       false},
      {"polygon without vertices", {HitPolygon{}}, {0, 0}, 100, false},
      {"outside an empty polygon is all of within", {HitOutsidePolygon{Rect{{0, 0}, {10, 10}}, {}}}, {10, 0}, 0,
       true},
      {"outside: a point inside the polygon misses",
       {HitOutsidePolygon{Rect{{0, 0}, {10, 10}}, {{2, 2}, {8, 2}, {8, 8}, {2, 8}}}}, {5, 5}, 0, false},
      {"outside: target size plays no part", {HitOutsidePolygon{Rect{{0, 0}, {10, 10}}, {}}}, {11, 5}, 100, false},
      {"hole rim is excluded", excluding(), {5, 0}, 0, false},
      {"just past the hole rim hits", excluding(), {5.01F, 0}, 0, true},
      {"NaN coordinate never hits", rect(0, 0, 10, 10), {NAN, 5}, 24, false},
  };
  for (const Case& c : cases) EXPECT_EQ(hit_shape_contains(c.shape, c.p, c.min_across), c.hit) << c.what;
}

TEST(HitShape, NestedExclusionPassesTheTargetSizeDown) {
  HitExcluding inner;
  inner.shape = std::make_unique<HitGeometry>(rect(0, 0, 10, 10));
  HitExcluding outer;
  outer.shape = std::make_unique<HitGeometry>(HitGeometry{std::move(inner)});
  outer.holes.push_back({{100, 100}, 1});
  const HitGeometry g{std::move(outer)};
  EXPECT_TRUE(hit_shape_contains(g, {-7, 5}, 24));
  EXPECT_FALSE(hit_shape_contains(g, {-7, 5}, 0));
}

TEST(HitShape, Bounds) {
  constexpr float kInf = std::numeric_limits<float>::infinity();
  EXPECT_EQ(hit_shape_bounds({HitPolygon{}}), (Rect{{kInf, kInf}, {-kInf, -kInf}}));
  EXPECT_EQ(hit_shape_bounds({HitCircle{{1, 2}, 3}}), (Rect{{-2, -1}, {4, 5}}));
  EXPECT_EQ(hit_shape_bounds({HitSegment{{5, 1}, {NAN, -3}}}), (Rect{{5, -3}, {5, 1}}));
  EXPECT_EQ(hit_shape_bounds({HitPolyline{{{0, 0}, {NAN, 7}, {4, -2}}, false, 50}}), (Rect{{0, -2}, {4, 7}}));
  HitExcluding e;
  e.shape = std::make_unique<HitGeometry>(rect(0, 0, 10, 10));
  e.holes.push_back({{0, 0}, 100});
  EXPECT_EQ(hit_shape_bounds({std::move(e)}), (Rect{{0, 0}, {10, 10}}));
}

TEST(HitShape, TranslationIsAnIndependentMovedCopy) {
  HitExcluding e;
  e.shape = std::make_unique<HitGeometry>(HitGeometry{HitPolygon{{{0, 0}, {10, 0}, {0, 10}}}});
  e.holes.push_back({{1, 1}, 0.5F});
  const HitGeometry g{std::move(e)};
  const HitGeometry moved = hit_shape_translate(g, {100, 200});
  const auto& me = std::get<HitExcluding>(moved.shape);
  ASSERT_NE(me.shape.get(), std::get<HitExcluding>(g.shape).shape.get());
  EXPECT_EQ(std::get<HitPolygon>(me.shape->shape).vertices[1], (Vec2{110, 200}));
  EXPECT_EQ(me.holes[0].center, (Vec2{101, 201}));
  EXPECT_EQ(me.holes[0].radius, 0.5F);
  EXPECT_TRUE(hit_shape_contains(moved, {102, 203}, 0));
  EXPECT_FALSE(hit_shape_contains(moved, {2, 3}, 0));
  const HitGeometry r = hit_shape_translate(rect(0, 0, 10, 4), {-5, 7});
  EXPECT_EQ(std::get<Rect>(r.shape), (Rect{{-5, 7}, {5, 11}}));
}

TEST(HitRecord, TestsAtItsOwnTargetSizeAndMovesAsAWhole) {
  hit::Shape<std::uint64_t> record{rect(0, 0, 10, 10), kSenseClick | kSenseDrag, 42, HitPart{"row", 3},
                                   HitPriority{2, 1}, 5, true, 24, 7, true};
  EXPECT_TRUE(hit::contains(record, {-7, 5}));  // the 10-unit rectangle grows to 24 across
  EXPECT_FALSE(hit::contains(record, {-7.5F, 5}));
  const hit::Shape<std::uint64_t> moved = hit::translated(record, {100, 0});
  EXPECT_EQ(std::get<Rect>(moved.shape.shape), (Rect{{100, 0}, {110, 10}}));
  EXPECT_EQ(std::get<Rect>(record.shape.shape), (Rect{{0, 0}, {10, 10}}));
  EXPECT_EQ(moved.sense, record.sense);
  EXPECT_EQ(moved.owner, 42u);
  EXPECT_EQ(moved.part, (HitPart{"row", 3}));
  EXPECT_EQ(moved.priority, (HitPriority{2, 1}));
  EXPECT_EQ(moved.position, 5u);
  EXPECT_TRUE(moved.local);
  EXPECT_EQ(moved.min_across, 24.0F);
  EXPECT_EQ(moved.stacking, 7u);
  EXPECT_TRUE(moved.drag_to_root);
  EXPECT_TRUE(hit::contains(moved, {93, 5}));
}

TEST(SenseFlags, Text) {
  const struct {
    Sense sense;
    const char* text;
  } cases[] = {
      {0, ""},
      {0x3, "HOVER | CLICK"},
      {0x40000, "0x40000"},
      {0x40001, "HOVER | 0x40000"},
      {kSensePassesDrag | kSenseWheelZoomsView, "WHEEL_ZOOMS_VIEW | PASSES_DRAG"},
  };
  for (const auto& c : cases) EXPECT_EQ(sense_flags_text(c.sense), c.text) << c.sense;
}

}  // namespace

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "tessaphon/gui/context.hpp"
#include "tessaphon/gui/paint_list.hpp"
#include "tessaphon/gui/tessellate.hpp"

namespace {

using namespace tessaphon::gui;

constexpr Rect kAll{{-1000.0f, -1000.0f}, {1000.0f, 1000.0f}};
constexpr Rgba kRed{1.0f, 0.0f, 0.0f, 1.0f};

shape::Rectangle filled(Rect r) {
  return shape::Rectangle{r, {}, kRed};
}

Rect vertex_bounds(const Mesh& mesh) {
  constexpr float inf = std::numeric_limits<float>::infinity();
  Rect b{{inf, inf}, {-inf, -inf}};
  for (const Vertex& v : mesh.vertices) {
    b.min = {std::min(b.min.x, v.pos.x), std::min(b.min.y, v.pos.y)};
    b.max = {std::max(b.max.x, v.pos.x), std::max(b.max.y, v.pos.y)};
  }
  return b;
}

void expect_near(const Rect& got, const Rect& want, const char* what) {
  EXPECT_NEAR(got.min.x, want.min.x, 1e-4f) << what;
  EXPECT_NEAR(got.min.y, want.min.y, 1e-4f) << what;
  EXPECT_NEAR(got.max.x, want.max.x, 1e-4f) << what;
  EXPECT_NEAR(got.max.y, want.max.y, 1e-4f) << what;
}

TEST(PaintList, ReservedSlotsAreFilledLaterAndErasingKeepsLaterIndices) {
  PaintList list;
  const ShapeIdx first = list.add(kAll, filled({{0, 0}, {1, 1}}));
  const ShapeIdx slot = list.reserve(kAll);
  const ShapeIdx last = list.add(kAll, filled({{2, 2}, {3, 3}}));
  EXPECT_EQ(slot.value, 1u);
  EXPECT_TRUE(list.set(slot, kAll, filled({{5, 5}, {6, 6}})));
  EXPECT_FALSE(list.set(ShapeIdx{3}, kAll, filled({{5, 5}, {6, 6}})));
  EXPECT_EQ(list.shapes()[1].shape, Shape(filled({{5, 5}, {6, 6}})));

  EXPECT_FALSE(list.erase(1, 4));
  EXPECT_FALSE(list.erase(2, 1));
  EXPECT_EQ(list.shapes()[1].shape, Shape(filled({{5, 5}, {6, 6}})));
  EXPECT_TRUE(list.erase(first.value, slot.value + 1));
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list.shapes()[0].shape, Shape(shape::Empty{}));
  EXPECT_EQ(list.shapes()[1].shape, Shape(shape::Empty{}));
  EXPECT_EQ(list.shapes()[last.value].shape, Shape(filled({{2, 2}, {3, 3}})));
}

TEST(ContextPainting, OutputListsLayersByOrderThenLayerOrderWithTheirTransforms) {
  Context ctx;
  const LayerId tooltip{LayerOrder::Tooltip, Id{1}};
  const LayerId lower{LayerOrder::Middle, Id{2}};
  const LayerId upper{LayerOrder::Middle, Id{3}};
  ctx.set_layer_transform(lower, {2.0f, {1.0f, 1.0f}});
  int runs = 0;
  const FullOutput out = ctx.run(RawInput{}, [&](Context& c) {
    // The first run is discarded; its shapes must not reach the output.
    c.paint_add(tooltip, kAll, filled({{0, 0}, {1, 1}}));
    c.area_register(upper, {});
    c.area_register(lower, {});
    c.area_register(upper, {});
    c.paint_add(upper, kAll, filled({{3, 3}, {4, 4}}));
    c.paint_add(lower, kAll, filled({{2, 2}, {3, 3}}));
    if (runs++ == 0) c.request_discard("first run");
  });
  const auto& layers = out.viewports.at(kRootViewport).layers;
  ASSERT_EQ(layers.size(), 3u);
  EXPECT_EQ(layers[0].layer, upper);
  EXPECT_EQ(layers[1].layer, lower);
  EXPECT_EQ(layers[1].transform, (LayerTransform{2.0f, {1.0f, 1.0f}}));
  EXPECT_EQ(layers[2].layer, tooltip);
  EXPECT_EQ(layers[2].shapes.size(), 1u);
}

TEST(ContextPainting, ErasingPaintedRangesTouchesOnlyRangesOfTheGivenStamp) {
  Context ctx;
  const LayerId lay{LayerOrder::Middle, Id{7}};
  const FullOutput out = ctx.run(RawInput{}, [&](Context& c) {
    const std::uint64_t stamp = c.pass_nr();
    for (int i = 0; i < 4; ++i) c.paint_add(lay, kAll, filled({{0, 0}, {1, 1}}));
    const PaintRange ranges[] = {{0, 2, stamp - 1, lay}, {1, 3, stamp, lay}};
    c.erase_painted(ranges, stamp);
    EXPECT_EQ(c.paint_count(lay), 4u);
  });
  const auto& shapes = out.viewports.at(kRootViewport).layers.at(0).shapes;
  std::vector<bool> empty;
  for (const auto& s : shapes) empty.push_back(std::holds_alternative<shape::Empty>(s.shape));
  EXPECT_EQ(empty, (std::vector<bool>{false, true, true, false}));
}

TEST(Tessellation, StrokesLieInsideOnOrOutsideTheEdgeAsAsked) {
  // A 4-point stroke at 2 pixels per point: the soft edge adds a quarter point on each side.
  const Rect r{{10, 10}, {30, 20}};
  struct Case {
    StrokeKind kind;
    float reach;  // beyond the rectangle's edge
  };
  const Case cases[] = {{StrokeKind::Inside, 0.25f},
                        {StrokeKind::Middle, 2.25f},
                        {StrokeKind::Outside, 4.25f}};
  for (const Case& c : cases) {
    Mesh mesh;
    tessellate_shape(shape::Rectangle{r, {}, kTransparent, {4.0f, kRed}, c.kind}, 2.0f, {}, mesh);
    expect_near(vertex_bounds(mesh),
                {{r.min.x - c.reach, r.min.y - c.reach}, {r.max.x + c.reach, r.max.y + c.reach}},
                "stroke");
    // Fully opaque between a soft half pixel in from each side of the band, on the left edge.
    float from = 1e9f;
    for (const Vertex& v : mesh.vertices)
      if (v.color.a == 255) from = std::min(from, v.pos.x);
    EXPECT_NEAR(from, r.min.x - c.reach + 0.5f, 1e-4f);
    const bool inner_edge = std::ranges::any_of(mesh.vertices, [&](const Vertex& v) {
      return v.color.a == 255 && std::abs(v.pos.x - (from + 3.5f)) < 1e-4f;
    });
    EXPECT_TRUE(inner_edge);
  }
}

TEST(Tessellation, SoftEdgesAreOnePhysicalPixelWideAtAnyScale) {
  const Rect r{{0, 0}, {10, 10}};
  struct Case {
    float ppp;
    LayerTransform transform;
    Rect bounds;
  };
  const Case cases[] = {
      {1.0f, {}, {{-0.5f, -0.5f}, {10.5f, 10.5f}}},
      {2.0f, {}, {{-0.25f, -0.25f}, {10.25f, 10.25f}}},
      // Scaled by 2 and moved: still half a pixel beyond the moved edges.
      {1.0f, {2.0f, {5.0f, 5.0f}}, {{4.5f, 4.5f}, {25.5f, 25.5f}}},
  };
  for (const Case& c : cases) {
    MeshFrame frame;
    const ClippedShape shapes[] = {{kAll, filled(r)}};
    tessellate_shapes(shapes, c.ppp, {}, frame, c.transform);
    const auto out = frame.meshes();
    ASSERT_EQ(out.size(), 1u);
    expect_near(vertex_bounds(out[0].mesh), c.bounds, "edge");
    expect_near(out[0].clip, c.transform.apply(kAll), "clip");
  }
}

TEST(Tessellation, AHairlineIsAPixelWideAndAsFaintAsItIsThin) {
  Mesh mesh;
  tessellate_shape(shape::Segment{{Vec2{0, 0}, Vec2{10, 0}}, {0.5f, kRed}}, 1.0f, {}, mesh);
  std::uint8_t strongest = 0;
  for (const Vertex& v : mesh.vertices) strongest = std::max(strongest, v.color.a);
  EXPECT_EQ(strongest, 128);
  expect_near(vertex_bounds(mesh), {{0, -1}, {10, 1}}, "hairline");
}

TEST(Tessellation, ShapesShareAMeshUntilTheClipOrTextureChangesAndOutsideShapesVanish) {
  const Rect clip{{0, 0}, {100, 100}};
  const Rect other{{0, 0}, {50, 50}};
  const ClippedShape shapes[] = {
      {clip, filled({{1, 1}, {5, 5}})},
      {clip, filled({{6, 6}, {9, 9}})},
      {clip, shape::Image{{{1, 1}, {5, 5}}, TextureId{4}}},
      {clip, filled({{200, 200}, {300, 300}})},  // wholly outside its clip
      {other, shape::Circle{{10, 10}, 3.0f, kRed, {}}},
      {other, shape::Empty{}},
  };
  MeshFrame frame;
  // A frame before this one leaves buffers behind, not meshes.
  const ClippedShape earlier[] = {{other, filled({{1, 1}, {2, 2}})}, {clip, shape::Image{{{1, 1}, {5, 5}}, TextureId{9}}}};
  tessellate_shapes(earlier, 1.0f, {}, frame);
  frame.clear();
  tessellate_shapes(shapes, 1.0f, {}, frame);
  const auto out = frame.meshes();
  ASSERT_EQ(out.size(), 3u);
  EXPECT_EQ(out[0].mesh.texture, kFontTexture);
  EXPECT_EQ(out[1].mesh.texture, TextureId{4});
  EXPECT_EQ(out[1].mesh.indices.size(), 6u);
  EXPECT_EQ(out[2].clip, other);
  // The two rectangles' triangles, each a fan and its soft rim, and nothing else.
  Mesh two_rects;
  tessellate_shape(shapes[0].shape, 1.0f, {}, two_rects);
  tessellate_shape(shapes[1].shape, 1.0f, {}, two_rects);
  EXPECT_EQ(out[0].mesh, two_rects);
}

TEST(Tessellation, AMeshTriangleWithAForeignIndexIsDropped) {
  Mesh mesh;
  mesh.vertices = {{{0, 0}, {}, {}}, {{1, 0}, {}, {}}, {{0, 1}, {}, {}}};
  mesh.indices = {0, 1, 2, 0, 1, 3, 2, 1, 0};
  Mesh out;
  out.vertices = {{{9, 9}, {}, {}}};
  mesh_append(out, mesh);
  EXPECT_EQ(out.indices, (std::vector<std::uint32_t>{1, 2, 3, 3, 2, 1}));
}

}  // namespace

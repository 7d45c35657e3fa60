#include <gtest/gtest.h>

#include <functional>
#include <numbers>

#include "snapshot.hpp"
#include "tessaphon/gui/fonts/fonts.hpp"
#include "text_fonts.hpp"
#include "tessaphon/gui/context.hpp"
#include "tessaphon/gui/shape.hpp"

namespace {

using namespace tessaphon::gui;
using tessaphon::gui::testing::OffscreenCanvas;
using tessaphon::gui::testing::snapshot_mismatch;

constexpr float kWidth = 64.0f;
constexpr float kHeight = 48.0f;
constexpr Rect kAll{{0.0f, 0.0f}, {kWidth, kHeight}};
constexpr Rgba kRed{0.8f, 0.1f, 0.1f, 1.0f};
constexpr Rgba kBlue{0.1f, 0.2f, 0.8f, 1.0f};
constexpr Rgba kBlack{0.0f, 0.0f, 0.0f, 1.0f};
// Half-transparent green, premultiplied.
constexpr Rgba kGlass{0.0f, 0.4f, 0.0f, 0.5f};

LayerId layer(LayerOrder order, std::uint64_t id = 1) {
  return {order, Id{id}};
}

PaintedLayer one_layer(std::vector<Shape> shapes, Rect clip = kAll) {
  PaintedLayer painted{layer(LayerOrder::Middle), {}, {}};
  for (auto& s : shapes) painted.shapes.push_back({clip, std::move(s)});
  return painted;
}

// A 4 x 4 checkerboard of red and blue texels, drawn with nearest filtering.
ColorImage checkerboard() {
  ColorImage image{4, 4, {}};
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 4; ++x) {
      const bool red = (x + y) % 2 == 0;
      image.pixels.insert(image.pixels.end(), {std::uint8_t(red ? 220 : 20), 30,
                                               std::uint8_t(red ? 30 : 200), 255});
    }
  }
  return image;
}

struct Scene {
  const char* name;
  std::function<std::vector<PaintedLayer>(TextureManager&)> layers;
};

const Scene kScenes[] = {
    // The same 4-point stroke inside, on and outside equal rectangles, and a hairline.
    {"strokes",
     [](TextureManager&) {
       std::vector<Shape> shapes;
       const StrokeKind kinds[] = {StrokeKind::Inside, StrokeKind::Middle, StrokeKind::Outside};
       for (int i = 0; i < 3; ++i) {
         const float x = 6.0f + 20.0f * static_cast<float>(i);
         shapes.push_back(shape::Rectangle{{{x, 6.0f}, {x + 12.0f, 26.0f}},
                                           {0.0f, 6.0f, 2.0f, 0.0f},
                                           kBlue,
                                           {4.0f, kGlass},
                                           kinds[i]});
       }
       shapes.push_back(shape::Rectangle{
           {{4.0f, 34.0f}, {60.0f, 44.0f}}, CornerRadius::same(3.0f), kTransparent, {0.5f, kBlack}});
       return std::vector{one_layer(std::move(shapes))};
     }},
    {"blur",
     [](TextureManager&) {
       return std::vector{one_layer({
           shape::Rectangle{{{12.0f, 10.0f}, {52.0f, 38.0f}}, CornerRadius::same(4.0f), kBlack,
                            {}, StrokeKind::Inside, 10.0f},
           shape::Rectangle{{{20.0f, 16.0f}, {44.0f, 32.0f}}, {}, kRed},
       })};
     }},
    // Open and closed paths, a stroked circle and a segment.
    {"paths",
     [](TextureManager&) {
       return std::vector{one_layer({
           shape::Path{{{4, 40}, {14, 8}, {24, 40}, {34, 8}}, false, kTransparent, {2.0f, kBlue}},
           shape::Path{{{40, 6}, {60, 14}, {46, 26}}, true, kRed, {1.0f, kBlack}},
           shape::Circle{{50, 36}, 9.0f, kGlass, {1.5f, kBlack}},
           shape::Segment{{Vec2{36, 44}, Vec2{62, 30}}, {3.0f, kRed}},
       })};
     }},
    // A mesh with a colour per vertex on the white texel.
    {"mesh",
     [](TextureManager&) {
       Mesh mesh;
       mesh.vertices = {{{8, 40}, {}, {255, 0, 0, 255}},
                        {{32, 4}, {}, {0, 255, 0, 255}},
                        {{56, 40}, {}, {0, 0, 255, 255}},
                        {{32, 46}, {}, {0, 0, 0, 128}}};
       mesh.indices = {0, 1, 2, 0, 2, 3};
       return std::vector{one_layer({mesh})};
     }},
    // A circle cut by its clip rectangle; a shape wholly outside draws nothing.
    {"clips",
     [](TextureManager&) {
       return std::vector{
           one_layer({shape::Circle{{32, 24}, 20.0f, kBlue, {}}}, {{10, 10}, {40, 40}}),
           PaintedLayer{layer(LayerOrder::Foreground),
                        {},
                        {{{{0, 0}, {8, 8}}, shape::Rectangle{{{20, 20}, {30, 30}}, {}, kRed}}}}};
     }},
    // Through a pass: the foreground layer, painted first, draws over the middle one, scaled
    // by half and moved by its transform.
    {"layers",
     [](TextureManager&) {
       Context ctx;
       const LayerId top = layer(LayerOrder::Foreground);
       ctx.set_layer_transform(top, {0.5f, {24, 12}});
       FullOutput out = ctx.run(RawInput{}, [&](Context& c) {
         c.paint_add(top, kAll,
                     shape::Rectangle{{{0, 0}, {40, 40}}, CornerRadius::same(8), kRed,
                                      {2.0f, kBlack}});
         c.paint_add(layer(LayerOrder::Middle), kAll,
                     shape::Rectangle{{{4, 4}, {44, 44}}, {}, kBlue});
       });
       return std::move(out.viewports.at(kRootViewport).layers);
     }},
    // A texture whole and a quarter of it, tinted.
    {"images",
     [](TextureManager& textures) {
       const TextureId id = textures.alloc(
           "checker", checkerboard(), {TextureFilter::Nearest, TextureFilter::Nearest, {}});
       return std::vector{one_layer({
           shape::Image{{{4, 4}, {28, 28}}, id},
           shape::Image{{{34, 4}, {58, 28}}, id, {{0.5f, 0.5f}, {1.0f, 1.0f}},
                        {0.5f, 0.5f, 0.5f, 0.5f}},
       })};
     }},
};

// Texts laid out at the canvas's scale, with the atlas they were drawn into.
struct TextScene {
  const char* name;
  LayoutRequest request;
  Vec2 pos;
  float angle = 0.0f;
};

TextFormat dark(float size) {
  TextFormat f;
  f.size = size;
  f.color = {0.1f, 0.1f, 0.1f, 1.0f};
  return f;
}

LayoutRequest limited(std::string text, float width, std::uint32_t rows) {
  LayoutRequest r = simple_request(std::move(text), dark(11.0f), width);
  r.max_rows = rows;
  return r;
}

LayoutRequest mixed_sections() {
  LayoutRequest r;
  r.text = "Mix bus";
  TextFormat accent = dark(14.0f);
  accent.color = {0.7f, 0.1f, 0.1f, 1.0f};
  accent.underline = {1.0f, accent.color};
  accent.italic = true;
  r.sections = {{0, 4, dark(14.0f)}, {4, 7, accent}};
  return r;
}

const TextScene kTextScenes[] = {
    {"text_latin", mixed_sections(), {4, 4}},
    {"text_rtl", simple_request("\xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d abc", dark(14.0f), 56.0f), {4, 4}},
    {"text_cjk", simple_request("A\xe4\xb8\xad\xe6\x96\x87", dark(16.0f)), {4, 4}},
    {"text_wrap", simple_request("gain pan mute solo", dark(11.0f), 56.0f), {4, 2}},
    {"text_rows", limited("gain pan mute solo record", 56.0f, 2), {4, 2}},
    {"text_angle", simple_request("Tempo", dark(12.0f)), {20, 4}, 0.5f},
};

TEST(PainterSnapshots, TextDrawsAsCommittedAtOneAndTwoPixelsPerPoint) {
  for (const float ppp : {1.0f, 2.0f}) {
    auto canvas = OffscreenCanvas::create(static_cast<int>(kWidth * ppp),
                                          static_cast<int>(kHeight * ppp));
    ASSERT_TRUE(canvas) << canvas.error();
    Fonts fonts(tessaphon::gui::testing::test_fonts());
    // The atlas alone stands for texture 0 here, updated scene by scene.
    TextureManager textures;
    textures.take_delta();
    for (const TextScene& scene : kTextScenes) {
      const auto galley = fonts.layout(scene.request, ppp);
      if (auto atlas = fonts.take_atlas_delta()) textures.set(kFontTexture, std::move(*atlas));
      const PaintedLayer layer = one_layer(
          {shape::Text{scene.pos, galley, std::nullopt, scene.angle}});
      const RgbaImage frame = (*canvas)->draw({&layer, 1}, ppp, textures.take_delta());
      const std::string name = std::string(scene.name) + (ppp == 1.0f ? "@1x" : "@2x");
      EXPECT_EQ(snapshot_mismatch(frame, name), "") << name;
    }
    EXPECT_TRUE((*canvas)->texture_errors().empty());
  }
}

TEST(PainterSnapshots, ShapesDrawAsCommittedAtOneAndTwoPixelsPerPoint) {
  for (const float ppp : {1.0f, 2.0f}) {
    auto canvas = OffscreenCanvas::create(static_cast<int>(kWidth * ppp),
                                          static_cast<int>(kHeight * ppp));
    ASSERT_TRUE(canvas) << canvas.error();
    for (const Scene& scene : kScenes) {
      TextureManager textures;
      const auto layers = scene.layers(textures);
      const RgbaImage frame = (*canvas)->draw(layers, ppp, textures.take_delta());
      const std::string name = std::string(scene.name) + (ppp == 1.0f ? "@1x" : "@2x");
      EXPECT_EQ(snapshot_mismatch(frame, name), "") << name;
    }
    EXPECT_TRUE((*canvas)->texture_errors().empty());
  }
}

}  // namespace

// A full frame of a large UI at 1600 x 1000: 10,000 shapes and 2,000 text runs whose galleys are
// cached, tessellated and drawn. Goal: under 2 ms of CPU, half of the 4 ms frame. Beside it, the
// layout of 2,000 new labels and raw HarfBuzz shaping of the same texts.
#include <benchmark/benchmark.h>
#include <hb.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "render_frame.hpp"
#include "tessaphon/gui/fonts/fonts.hpp"
#include "tessaphon/gui/tessellate.hpp"
#include "tessaphon/platform_render/renderer.hpp"
#include "tessaphon/platform_window/video.hpp"
#include "tessaphon/platform_window/window.hpp"

namespace {

using namespace tessaphon::gui;
namespace pw = tessaphon::platform_window;

constexpr const char* kFace = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr int kShapes = 10'000;
constexpr int kTexts = 2'000;
constexpr Rect kScreen{{0, 0}, {1600, 1000}};

std::shared_ptr<std::vector<std::uint8_t>> face_bytes() {
  std::ifstream in(kFace, std::ios::binary);
  return std::make_shared<std::vector<std::uint8_t>>(std::istreambuf_iterator<char>(in),
                                                     std::istreambuf_iterator<char>());
}

FontDefinitions definitions() {
  FontDefinitions d;
  auto data = std::make_shared<FontData>();
  data->bytes = face_bytes();
  add_font_face(d, "dejavu", data);
  d.families[FontFamily::proportional()] = {"dejavu"};
  return d;
}

std::string label(int i) {
  static const char* const kWords[] = {"Gain", "Pan", "Mute", "Solo", "Send", "Bus", "Track",
                                       "Insert", "Clip", "Fade"};
  return std::string(kWords[i % 10]) + " " + std::to_string(i) + " " + kWords[(i / 10) % 10];
}

TextFormat label_format() {
  TextFormat f;
  f.size = 12.0f;
  f.color = {0.9f, 0.9f, 0.9f, 1.0f};
  return f;
}

// A mixer-like screen: rounded panels with strokes, meters, knobs, lines and labels.
std::vector<ClippedShape> scene(Fonts& fonts) {
  std::vector<ClippedShape> shapes;
  for (int i = 0; i < kShapes; ++i) {
    const float x = static_cast<float>((i * 37) % 1580);
    const float y = static_cast<float>((i * 53) % 980);
    const Rgba fill{0.2f, 0.25f, 0.3f, 1.0f};
    switch (i % 4) {
      case 0:
        shapes.push_back({kScreen, shape::Rectangle{{{x, y}, {x + 18, y + 12}},
                                                    CornerRadius::same(3), fill,
                                                    {1.0f, {0, 0, 0, 1}}}});
        break;
      case 1:
        shapes.push_back({kScreen, shape::Circle{{x + 6, y + 6}, 6.0f, fill, {1.0f, {1, 1, 1, 1}}}});
        break;
      case 2:
        shapes.push_back({kScreen, shape::Segment{{Vec2{x, y}, Vec2{x + 20, y + 4}}, {1.5f, {1, 1, 0, 1}}}});
        break;
      default:
        shapes.push_back({kScreen, shape::Rectangle{{{x, y}, {x + 4, y + 16}}, {}, fill}});
    }
  }
  for (int i = 0; i < kTexts; ++i) {
    const auto galley = fonts.layout(simple_request(label(i % 500), label_format()), 1.0f);
    const float x = static_cast<float>((i * 71) % 1500);
    const float y = static_cast<float>((i * 29) % 980);
    shapes.push_back({kScreen, shape::Text{{x, y}, galley, std::nullopt, 0.0f}});
  }
  return shapes;
}

void BM_TessellateFrame(benchmark::State& state) {
  Fonts fonts(definitions());
  const auto shapes = scene(fonts);
  MeshFrame meshes;
  for (auto _ : state) {
    meshes.clear();
    tessellate_shapes(shapes, 1.0f, {}, meshes);
    benchmark::DoNotOptimize(meshes.meshes().data());
  }
}
BENCHMARK(BM_TessellateFrame)->Unit(benchmark::kMillisecond);

// Tessellated and drawn through GL ES into a window of the offscreen driver. The read of one
// pixel waits for the GPU, so that the time is the whole frame's.
void BM_TessellateAndDrawFrame(benchmark::State& state) {
  ::setenv("SDL_VIDEODRIVER", "offscreen", 0);
  auto video = pw::Video::init({});
  if (!video) return state.SkipWithError(video.error().c_str());
  pw::WindowConfig config;
  config.inner_size = {1600, 1000};
  config.vsync = false;
  auto window = pw::Window::create(config);
  if (!window) return state.SkipWithError(window.error().c_str());
  auto renderer = tessaphon::platform_render::Renderer::create();
  if (!renderer) return state.SkipWithError(renderer.error().c_str());
  Fonts fonts(definitions());
  const auto shapes = scene(fonts);
  TextureManager textures;
  if (auto atlas = fonts.take_atlas_delta()) textures.set(kFontTexture, std::move(*atlas));
  upload_textures(*renderer, textures.take_delta());
  MeshFrame meshes;
  for (auto _ : state) {
    meshes.clear();
    tessellate_shapes(shapes, 1.0f, {}, meshes);
    renderer->begin_frame(1600, 1000, {0.1f, 0.1f, 0.1f, 1.0f});
    paint_meshes(*renderer, 1600, 1000, 1.0f, meshes.meshes());
    benchmark::DoNotOptimize(renderer->read_pixels(1, 1));
  }
  { auto gone = std::move(*renderer); }
}
BENCHMARK(BM_TessellateAndDrawFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_LayoutNewLabels(benchmark::State& state) {
  Fonts fonts(definitions());
  // Glyphs drawn once; the labels themselves are laid out anew each time.
  for (int i = 0; i < kTexts; ++i) fonts.layout_uncached(simple_request(label(i), label_format()), 1.0f);
  for (auto _ : state) {
    for (int i = 0; i < kTexts; ++i)
      benchmark::DoNotOptimize(fonts.layout_uncached(simple_request(label(i), label_format()), 1.0f));
  }
}
BENCHMARK(BM_LayoutNewLabels)->Unit(benchmark::kMillisecond);

void BM_RawHarfBuzzShaping(benchmark::State& state) {
  const auto bytes = face_bytes();
  hb_blob_t* blob = hb_blob_create(reinterpret_cast<const char*>(bytes->data()),
                                   static_cast<unsigned>(bytes->size()), HB_MEMORY_MODE_READONLY,
                                   nullptr, nullptr);
  hb_face_t* face = hb_face_create(blob, 0);
  hb_font_t* font = hb_font_create(face);
  std::vector<std::string> texts;
  for (int i = 0; i < kTexts; ++i) texts.push_back(label(i));
  hb_buffer_t* buffer = hb_buffer_create();
  for (auto _ : state) {
    for (const std::string& text : texts) {
      hb_buffer_clear_contents(buffer);
      hb_buffer_add_utf8(buffer, text.data(), static_cast<int>(text.size()), 0, -1);
      hb_buffer_guess_segment_properties(buffer);
      hb_shape(font, buffer, nullptr, 0);
      benchmark::DoNotOptimize(hb_buffer_get_length(buffer));
    }
  }
  hb_buffer_destroy(buffer);
  hb_font_destroy(font);
  hb_face_destroy(face);
  hb_blob_destroy(blob);
}
BENCHMARK(BM_RawHarfBuzzShaping)->Unit(benchmark::kMillisecond);

}  // namespace

#include "snapshot.hpp"

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "render_frame.hpp"
#include "tessaphon/platform_render/renderer.hpp"
#include "tessaphon/platform_window/video.hpp"
#include "tessaphon/platform_window/window.hpp"

namespace tessaphon::gui::testing {

namespace pw = platform_window;

struct OffscreenCanvas::Parts {
  pw::Video video;
  pw::Window window;
  platform_render::Renderer renderer;
  int width;
  int height;
};

std::expected<std::unique_ptr<OffscreenCanvas>, std::string> OffscreenCanvas::create(int width,
                                                                                     int height) {
  ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
  auto video = pw::Video::init({});
  if (!video) return std::unexpected(video.error());
  pw::WindowConfig config;
  config.title = "snapshot";
  config.inner_size = {width, height};
  config.vsync = false;
  auto window = pw::Window::create(config);
  if (!window) return std::unexpected(window.error());
  auto renderer = platform_render::Renderer::create();
  if (!renderer) return std::unexpected(renderer.error());
  return std::unique_ptr<OffscreenCanvas>(new OffscreenCanvas(std::make_unique<Parts>(
      Parts{std::move(*video), std::move(*window), std::move(*renderer), width, height})));
}

OffscreenCanvas::OffscreenCanvas(std::unique_ptr<Parts> parts) : parts_(std::move(parts)) {}

OffscreenCanvas::~OffscreenCanvas() {
  if (!parts_) return;
  // The renderer's objects go while the window's context still exists.
  { platform_render::Renderer gone = std::move(parts_->renderer); }
}

RgbaImage OffscreenCanvas::draw(std::span<const PaintedLayer> layers, float pixels_per_point,
                                const TexturesDelta& textures, Rgba background) {
  Parts& p = *parts_;
  auto errors = upload_textures(p.renderer, textures);
  errors_.insert(errors_.end(), errors.begin(), errors.end());
  p.renderer.begin_frame(p.width, p.height, {background.r, background.g, background.b, 1.0f});
  MeshFrame meshes;
  tessellate_layers(layers, pixels_per_point, meshes);
  paint_meshes(p.renderer, p.width, p.height, pixels_per_point, meshes.meshes());
  free_textures(p.renderer, textures);
  RgbaImage image{static_cast<std::uint32_t>(p.width), static_cast<std::uint32_t>(p.height),
                  p.renderer.read_pixels(p.width, p.height)};
  for (std::size_t i = 3; i < image.pixels.size(); i += 4) image.pixels[i] = 255;
  return image;
}

std::string snapshot_mismatch(const RgbaImage& image, const std::string& name, int tolerance) {
  const std::string committed = std::string(TESSAPHON_TEST_DATA) + "/snapshots/" + name + ".png";
  const auto write = [&](const std::string& path) {
    auto bytes = encode_png_rgba(image);
    if (!bytes) return;
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes->data()),
              static_cast<std::streamsize>(bytes->size()));
  };
  const char* update = std::getenv("TESSAPHON_UPDATE_SNAPSHOTS");
  if (update != nullptr && std::string(update) == "1") {
    write(committed);
    return {};
  }
  std::ifstream in(committed, std::ios::binary);
  const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in),
                                        std::istreambuf_iterator<char>()};
  auto expected = decode_png_rgba(bytes);
  std::string problem;
  if (!expected) {
    problem = committed + ": " + expected.error();
  } else if (expected->width != image.width || expected->height != image.height) {
    problem = "the frame is " + std::to_string(image.width) + " x " + std::to_string(image.height) +
              ", the snapshot " + std::to_string(expected->width) + " x " +
              std::to_string(expected->height);
  } else {
    int worst = 0;
    std::size_t where = 0;
    for (std::size_t i = 0; i < image.pixels.size(); ++i) {
      const int d = std::abs(int{image.pixels[i]} - int{expected->pixels[i]});
      if (d > worst) {
        worst = d;
        where = i / 4;
      }
    }
    if (worst > tolerance) {
      problem = "pixel (" + std::to_string(where % image.width) + ", " +
                std::to_string(where / image.width) + ") differs by " + std::to_string(worst);
    }
  }
  if (!problem.empty()) write(name + ".actual.png");
  return problem;
}

}  // namespace tessaphon::gui::testing

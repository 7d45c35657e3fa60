#include "render_frame.hpp"

#include <cstddef>

namespace tessaphon::gui {

namespace pr = platform_render;

static_assert(sizeof(Vertex) == sizeof(pr::Vertex) && offsetof(Vertex, uv) == offsetof(pr::Vertex, u) &&
              offsetof(Vertex, color) == offsetof(pr::Vertex, rgba));

namespace {

pr::Filter filter_of(TextureFilter f) {
  return f == TextureFilter::Nearest ? pr::Filter::Nearest : pr::Filter::Linear;
}

pr::Wrap wrap_of(TextureWrap w) {
  switch (w) {
    case TextureWrap::Repeat:
      return pr::Wrap::Repeat;
    case TextureWrap::MirroredRepeat:
      return pr::Wrap::MirroredRepeat;
    case TextureWrap::ClampToEdge:
      break;
  }
  return pr::Wrap::ClampToEdge;
}

}  // namespace

std::vector<std::string> upload_textures(pr::Renderer& renderer, const TexturesDelta& delta) {
  std::vector<std::string> errors;
  for (const auto& [id, change] : delta.set) {
    if (!change.image) continue;
    const ColorImage& image = *change.image;
    pr::TextureUpload up;
    up.id = id.value;
    up.width = image.width;
    up.height = image.height;
    up.pixels = image.pixels;
    up.pos = change.pos;
    up.magnification = filter_of(change.options.magnification);
    up.minification = filter_of(change.options.minification);
    up.wrap = wrap_of(change.options.wrap);
    if (auto done = renderer.set_texture(up); !done) errors.push_back(std::move(done.error()));
  }
  return errors;
}

void free_textures(pr::Renderer& renderer, const TexturesDelta& delta) {
  for (const TextureId id : delta.free) renderer.free_texture(id.value);
}

void tessellate_layers(std::span<const PaintedLayer> layers, float pixels_per_point,
                       MeshFrame& frame, const TessellationOptions& options) {
  frame.clear();
  for (const PaintedLayer& layer : layers)
    tessellate_shapes(layer.shapes, pixels_per_point, options, frame, layer.transform);
}

void paint_meshes(pr::Renderer& renderer, int width, int height, float pixels_per_point,
                  std::span<const ClippedMesh> meshes) {
  std::vector<pr::DrawMesh> draws;
  draws.reserve(meshes.size());
  for (const ClippedMesh& m : meshes) {
    if (m.mesh.indices.empty()) continue;
    pr::DrawMesh d;
    d.clip = {m.clip.min.x, m.clip.min.y, m.clip.max.x, m.clip.max.y};
    d.texture = m.mesh.texture.value;
    // The two vertex types share one layout (checked above).
    d.vertices = {reinterpret_cast<const pr::Vertex*>(m.mesh.vertices.data()),
                  m.mesh.vertices.size()};
    d.indices = m.mesh.indices;
    draws.push_back(d);
  }
  renderer.paint(width, height, pixels_per_point, draws);
}

}  // namespace tessaphon::gui

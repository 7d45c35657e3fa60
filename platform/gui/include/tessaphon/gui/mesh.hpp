#pragma once
// Triangles as the renderer draws them: positions in points, texture coordinates 0..1 and
// premultiplied 8-bit colours that multiply the texture's texel.
#include <cstdint>
#include <vector>

#include "tessaphon/gui/color.hpp"
#include "tessaphon/gui/geometry.hpp"
#include "tessaphon/gui/texture.hpp"

namespace tessaphon::gui {

// Premultiplied 8-bit RGBA.
struct Color32 {
  std::uint8_t r = 0;
  std::uint8_t g = 0;
  std::uint8_t b = 0;
  std::uint8_t a = 0;
  friend bool operator==(const Color32&, const Color32&) = default;
};

// Rounds each 0..1 component (values outside are clamped).
Color32 to_color32(Rgba color);
// Each component times `factor` (0..1), as anti-aliased edges fade a colour out.
Color32 faded(Color32 color, float factor);

struct Vertex {
  Vec2 pos;
  Vec2 uv;
  Color32 color;
  friend bool operator==(const Vertex&, const Vertex&) = default;
};

struct Mesh {
  std::vector<std::uint32_t> indices;
  std::vector<Vertex> vertices;
  // The font atlas's white texel (0, 0) serves meshes that want no texture.
  TextureId texture = kFontTexture;
  friend bool operator==(const Mesh&, const Mesh&) = default;
};

// Appends `other`'s triangles, whose indices move past the vertices already there.
void mesh_append(Mesh& mesh, const Mesh& other);

// A mesh with the scissor rectangle (in points) it is drawn through.
struct ClippedMesh {
  Rect clip;
  Mesh mesh;
  friend bool operator==(const ClippedMesh&, const ClippedMesh&) = default;
};

}  // namespace tessaphon::gui

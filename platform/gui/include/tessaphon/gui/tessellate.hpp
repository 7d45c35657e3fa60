#pragma once
// Turns shapes into anti-aliased triangle meshes for the renderer.
#include <span>
#include <vector>

#include "tessaphon/gui/mesh.hpp"
#include "tessaphon/gui/paint_list.hpp"
#include "tessaphon/gui/shape.hpp"

namespace tessaphon::gui {

struct TessellationOptions {
  // Edges fade out over one physical pixel; off gives hard edges.
  bool anti_alias = true;
  // The most a curve's chord may stray from the curve, in physical pixels.
  float curve_tolerance = 0.1f;
};

// Appends the triangles of `shape`, drawn at `pixels_per_point`, to `out` (whose texture must
// suit the shape: the font atlas unless the shape is an image or a mesh of another texture).
void tessellate_shape(const Shape& shape, float pixels_per_point,
                      const TessellationOptions& options, Mesh& out);

// The meshes of one frame. Their buffers stay for the next frame, so a steady UI tessellates
// without allocating (fresh memory for a large frame costs more than the tessellation itself).
class MeshFrame {
 public:
  // Starts a new frame; the meshes of the last one are overwritten.
  void clear() { used_ = 0; }
  std::span<const ClippedMesh> meshes() const { return {meshes_.data(), used_}; }
  // The mesh that takes triangles of `clip` and `texture` next: the last one when it matches
  // (or holds nothing yet), else a new one.
  Mesh& mesh_for(const Rect& clip, TextureId texture);

 private:
  std::vector<ClippedMesh> meshes_;
  std::size_t used_ = 0;
};

// Meshes in paint order, after those `out` holds. Consecutive shapes that share a clip and a
// texture share a mesh; a shape wholly outside its clip, or with nothing to draw, gives no
// triangles. Each shape is first moved by `transform` (clip included), so its edges stay one pixel
// soft at any scaling.
void tessellate_shapes(std::span<const ClippedShape> shapes, float pixels_per_point,
                       const TessellationOptions& options, MeshFrame& out,
                       const LayerTransform& transform = {});

}  // namespace tessaphon::gui

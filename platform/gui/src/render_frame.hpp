#pragma once
// Hands a pass's textures and shapes to the renderer.
#include <span>
#include <string>
#include <vector>

#include "tessaphon/gui/full_output.hpp"
#include "tessaphon/gui/mesh.hpp"
#include "tessaphon/gui/tessellate.hpp"
#include "tessaphon/platform_render/renderer.hpp"

namespace tessaphon::gui {

// Makes and updates the textures of `delta` (its frees wait for `free_textures`); the errors of
// the updates the renderer refused.
std::vector<std::string> upload_textures(platform_render::Renderer& renderer,
                                         const TexturesDelta& delta);
void free_textures(platform_render::Renderer& renderer, const TexturesDelta& delta);

// The layers' meshes at the window's pixels per point, in place of `frame`'s last ones.
void tessellate_layers(std::span<const PaintedLayer> layers, float pixels_per_point,
                       MeshFrame& frame, const TessellationOptions& options = {});

void paint_meshes(platform_render::Renderer& renderer, int width, int height,
                  float pixels_per_point, std::span<const ClippedMesh> meshes);

}  // namespace tessaphon::gui

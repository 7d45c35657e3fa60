#pragma once
// Drawing a loaded SVG tree under the render guard into a new transparent pixmap.
#include <cstdint>
#include <expected>
#include <vector>

#include "tessaphon/svg/svg_render_guard.hpp"
#include "tessaphon/svg/svg_tree.hpp"

namespace tessaphon::svg {

// Premultiplied RGBA, 8 bits a channel, rows of width × 4 bytes, top row first.
struct SvgPixmap {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint8_t> rgba;
  friend bool operator==(const SvgPixmap&, const SvgPixmap&) = default;
};

// `transform` maps the tree's document units to pixmap pixels.
std::expected<SvgPixmap, SvgRenderError> render_guarded(const SvgTree& tree,
                                                        const Transform& transform,
                                                        std::uint32_t width, std::uint32_t height,
                                                        std::uint64_t bytes_in_use,
                                                        std::uint64_t limit_bytes);

}  // namespace tessaphon::svg

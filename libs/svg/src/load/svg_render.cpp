#include "tessaphon/svg/svg_render.hpp"

#include <cairo.h>
#include <fmt/format.h>

#include <cstring>
#include <memory>

#include "svg_tree_parts.hpp"

namespace tessaphon::svg {
namespace {

struct SurfaceRelease {
  void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
};
struct ContextRelease {
  void operator()(cairo_t* cr) const { cairo_destroy(cr); }
};

SvgRenderError not_allocated(std::uint32_t width, std::uint32_t height) {
  return {fmt::format("the {}\u00d7{} px target pixmap could not be allocated", width, height)};
}

}  // namespace

std::expected<SvgPixmap, SvgRenderError> render_guarded(const SvgTree& tree,
                                                        const Transform& transform,
                                                        std::uint32_t width, std::uint32_t height,
                                                        std::uint64_t bytes_in_use,
                                                        std::uint64_t limit_bytes) {
  if (auto checked = check_render(tree.model().root, transform, width, height, bytes_in_use, limit_bytes);
      !checked)
    return std::unexpected(checked.error());
  // The rasteriser has its own, smaller bound on a side; past it the pixmap cannot exist.
  if (width > 32767 || height > 32767) return std::unexpected(not_allocated(width, height));
  std::unique_ptr<cairo_surface_t, SurfaceRelease> surface(
      cairo_image_surface_create(CAIRO_FORMAT_ARGB32, static_cast<int>(width), static_cast<int>(height)));
  if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS)
    return std::unexpected(not_allocated(width, height));
  {
    std::unique_ptr<cairo_t, ContextRelease> cr(cairo_create(surface.get()));
    cairo_matrix_t matrix;
    cairo_matrix_init(&matrix, transform.a, transform.b, transform.c, transform.d, transform.e,
                      transform.f);
    cairo_set_matrix(cr.get(), &matrix);
    const RsvgRectangle viewport{0, 0, tree.width(), tree.height()};
    GError* error = nullptr;
    // A drawing the renderer cannot finish leaves what it drew; the pixmap stays valid.
    if (!rsvg_handle_render_document(tree.parts().handle.get(), cr.get(), &viewport, &error) &&
        error != nullptr)
      g_error_free(error);
  }
  cairo_surface_flush(surface.get());
  SvgPixmap pixmap{width, height, std::vector<std::uint8_t>(std::size_t{width} * height * 4)};
  const unsigned char* data = cairo_image_surface_get_data(surface.get());
  const int stride = cairo_image_surface_get_stride(surface.get());
  for (std::uint32_t y = 0; y < height; ++y) {
    const unsigned char* row = data + static_cast<std::size_t>(y) * static_cast<std::size_t>(stride);
    std::uint8_t* out = pixmap.rgba.data() + static_cast<std::size_t>(y) * width * 4;
    for (std::uint32_t x = 0; x < width; ++x) {
      std::uint32_t argb;
      std::memcpy(&argb, row + x * 4, 4);
      out[x * 4 + 0] = static_cast<std::uint8_t>(argb >> 16);
      out[x * 4 + 1] = static_cast<std::uint8_t>(argb >> 8);
      out[x * 4 + 2] = static_cast<std::uint8_t>(argb);
      out[x * 4 + 3] = static_cast<std::uint8_t>(argb >> 24);
    }
  }
  return pixmap;
}

}  // namespace tessaphon::svg

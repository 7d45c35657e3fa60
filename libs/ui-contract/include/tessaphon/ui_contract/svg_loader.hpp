#pragma once
// The UI framework's one way to load SVG data: gzip is refused outright, no raster image is ever
// resolved, and the framework's fixed limits apply.
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "tessaphon/svg/svg_size.hpp"
#include "tessaphon/svg/svg_tree.hpp"

namespace tessaphon::ui_contract {

svg::SvgLimits ui_svg_limits();

// The tree, or the refusal's sentence.
std::expected<svg::SvgTree, std::string> load_svg_tree(std::string_view bytes,
                                                       std::optional<std::string_view> style_sheet);

// The document size of what `load_svg_tree` would load, or its refusal's sentence; the renderer's
// handle is built only when the checked tree alone does not settle the size.
std::expected<svg::SvgSize, std::string> measure_svg_size(std::string_view bytes,
                                                          std::optional<std::string_view> style_sheet);

}  // namespace tessaphon::ui_contract

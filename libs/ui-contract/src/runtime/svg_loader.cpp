#include "tessaphon/ui_contract/svg_loader.hpp"

namespace tessaphon::ui_contract {

svg::SvgLimits ui_svg_limits() {
  svg::SvgLimits limits;
  limits.max_bytes = 1048576;
  limits.max_text_depth = 32;
  limits.max_tree_depth = 32;
  limits.max_entity_text = 16777216;
  limits.max_element_attributes = 4096;
  limits.max_attribute_cost = 268435456;
  limits.xml_node_limit = 10000;
  limits.check_entity_markup = true;
  limits.allow_dtd = false;
  return limits;
}

namespace {

bool is_gzip(std::string_view bytes) {
  return bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0x1F &&
         static_cast<unsigned char>(bytes[1]) == 0x8B;
}

}  // namespace

std::expected<svg::SvgTree, std::string> load_svg_tree(std::string_view bytes,
                                                       std::optional<std::string_view> style_sheet) {
  if (is_gzip(bytes)) return std::unexpected(std::string("compressed SVG"));
  svg::SvgTreeOptions options;
  if (style_sheet) options.style_sheet = std::string(*style_sheet);
  auto tree = svg::load_svg(bytes, ui_svg_limits(), options);
  if (!tree) return std::unexpected(svg::to_text(tree.error()));
  return std::move(*tree);
}

std::expected<svg::SvgSize, std::string> measure_svg_size(std::string_view bytes,
                                                          std::optional<std::string_view> style_sheet) {
  // A caller's sheet may size the document, so only the whole load can tell.
  if (style_sheet) {
    auto tree = load_svg_tree(bytes, style_sheet);
    if (!tree) return std::unexpected(tree.error());
    return svg::SvgSize{tree->width(), tree->height()};
  }
  if (is_gzip(bytes)) return std::unexpected(std::string("compressed SVG"));
  auto size = svg::measure_svg(bytes, ui_svg_limits());
  if (!size) return std::unexpected(svg::to_text(size.error()));
  return *size;
}

}  // namespace tessaphon::ui_contract

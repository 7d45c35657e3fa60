#include "tessaphon/svg/svg_tree.hpp"

#include <cmath>
#include <vector>

#include "svg_model_builder.hpp"
#include "svg_tree_parts.hpp"
#include "tessaphon/base/utf8.hpp"
#include "tessaphon/svg/svg_decode.hpp"
#include "tessaphon/svg/svg_document_limits.hpp"
#include "tessaphon/svg/svg_dom.hpp"
#include "tessaphon/svg/svg_prescan.hpp"
#include "tessaphon/xml/xml_escape.hpp"

namespace tessaphon::svg {
namespace {

bool renderer_keeps_attribute(const xml::XmlAttribute& attribute) {
  if (attribute.name == "xml:base") return false;
  // Only links inside the document itself; the renderer is given no location to resolve others.
  if (!is_namespace_declaration(attribute.name) && local_part(attribute.name) == "href") {
    return base::trim_unicode_whitespace(attribute.value).starts_with('#');
  }
  return true;
}

bool imports_style_sheet(std::string_view css) {
  return base::ascii_lower(css).find("@import") != std::string::npos;
}

SvgLoadError invalid_tree(std::string message) { return {SvgInvalidTree{std::move(message)}}; }

}  // namespace

SvgTree::SvgTree(std::unique_ptr<Parts> parts) : parts_(std::move(parts)) {}
SvgTree::SvgTree(SvgTree&&) noexcept = default;
SvgTree& SvgTree::operator=(SvgTree&&) noexcept = default;
SvgTree::~SvgTree() = default;
float SvgTree::width() const { return parts_->width; }
float SvgTree::height() const { return parts_->height; }
const GuardModel& SvgTree::model() const { return parts_->model; }
const std::string& SvgTree::renderer_text() const { return parts_->text; }

std::string renderer_text_of(const xml::XmlElement& root) {
  std::string out;
  struct Frame {
    const xml::XmlElement* element;
    std::size_t child;
  };
  auto open = [&](const xml::XmlElement& element) {
    out += '<';
    out += element.name;
    for (const auto& attribute : element.attributes) {
      if (!renderer_keeps_attribute(attribute)) continue;
      out += ' ';
      out += attribute.name;
      out += "=\"";
      xml::escape_xml_attribute_text(out, attribute.value);
      out += '"';
    }
    out += '>';
  };
  open(root);
  std::vector<Frame> stack{{&root, 0}};
  while (!stack.empty()) {
    Frame& frame = stack.back();
    if (frame.child == frame.element->children.size()) {
      out += "</";
      out += frame.element->name;
      out += '>';
      stack.pop_back();
      continue;
    }
    const auto& node = frame.element->children[frame.child++].value;
    if (const auto* element = std::get_if<xml::XmlElement>(&node)) {
      if (!renderer_keeps_element(local_part(element->name))) continue;
      open(*element);
      stack.push_back({element, 0});
    } else if (const auto* text = std::get_if<xml::XmlText>(&node)) {
      xml::escape_xml_attribute_text(out, text->text);
    } else if (const auto* cdata = std::get_if<xml::XmlCData>(&node)) {
      xml::escape_xml_attribute_text(out, cdata->text);
    }
  }
  return out;
}

std::expected<xml::XmlElement, SvgLoadError> parse_guarded(std::string_view text,
                                                           const SvgLimits& limits) {
  auto root = prescan_and_parse(text, limits);
  if (!root) return root;
  const SvgDom dom = build_svg_dom(*root);
  auto depth = check_document_limits(dom, limits.max_tree_depth);
  if (!depth) return std::unexpected(SvgLoadError{SvgStyleSheetError{depth.error()}});
  if (!depth->within) return std::unexpected(SvgLoadError{SvgTooDeep{limits.max_tree_depth}});
  return root;
}

std::expected<SvgTree, SvgLoadError> build_svg_tree(const xml::XmlElement& root,
                                                    const SvgTreeOptions& options) {
  if (local_part(root.name) != "svg") return std::unexpected(invalid_tree("the root element is not svg"));
  const SvgDom dom = build_svg_dom(root);
  for (const DomElement& node : dom.elements) {
    if (node.local_name != "style") continue;
    for (const auto& child : node.element->children) {
      const auto* text = std::get_if<xml::XmlText>(&child.value);
      const auto* cdata = std::get_if<xml::XmlCData>(&child.value);
      if ((text && imports_style_sheet(text->text)) || (cdata && imports_style_sheet(cdata->text)))
        return std::unexpected(invalid_tree("a style sheet imports another, which isn't supported"));
    }
  }
  if (options.style_sheet && imports_style_sheet(*options.style_sheet))
    return std::unexpected(invalid_tree("a style sheet imports another, which isn't supported"));

  auto parts = std::make_unique<SvgTree::Parts>();
  parts->text = renderer_text_of(root);
  GError* error = nullptr;
  parts->handle.reset(rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(parts->text.data()),
                                                parts->text.size(), &error));
  if (!parts->handle) {
    std::string message = error != nullptr ? error->message : "the drawing could not be read";
    if (error != nullptr) g_error_free(error);
    return std::unexpected(invalid_tree(std::move(message)));
  }
  if (options.style_sheet) {
    const auto& css = *options.style_sheet;
    if (!rsvg_handle_set_stylesheet(parts->handle.get(), reinterpret_cast<const guint8*>(css.data()),
                                    css.size(), &error)) {
      std::string message = error != nullptr ? error->message : "the style sheet could not be read";
      if (error != nullptr) g_error_free(error);
      return std::unexpected(invalid_tree(std::move(message)));
    }
  }
  double width = 0, height = 0;
  if (!rsvg_handle_get_intrinsic_size_in_pixels(parts->handle.get(), &width, &height)) {
    gboolean has_viewbox = FALSE;
    RsvgRectangle viewbox{};
    rsvg_handle_get_intrinsic_dimensions(parts->handle.get(), nullptr, nullptr, nullptr, nullptr,
                                         &has_viewbox, &viewbox);
    if (has_viewbox) {
      width = viewbox.width;
      height = viewbox.height;
    } else {
      width = height = 100;  // a document with neither size nor view box is 100 × 100
    }
  }
  if (!(width > 0) || !(height > 0) || !std::isfinite(width) || !std::isfinite(height))
    return std::unexpected(invalid_tree("SVG has an invalid size"));
  parts->width = static_cast<float>(width);
  parts->height = static_cast<float>(height);
  auto model = build_guard_model(dom, parts->width, parts->height);
  if (!model) return std::unexpected(invalid_tree(model.error()));
  parts->model = std::move(*model);
  return SvgTree(std::move(parts));
}

std::expected<SvgTree, SvgLoadError> load_svg(std::string_view bytes, const SvgLimits& limits,
                                              const SvgTreeOptions& options) {
  auto text = decode_svg_bytes(bytes, limits.max_bytes);
  if (!text) return std::unexpected(SvgLoadError{text.error()});
  auto root = parse_guarded(text->text(), limits);
  if (!root) return std::unexpected(root.error());
  return build_svg_tree(*root, options);
}

}  // namespace tessaphon::svg

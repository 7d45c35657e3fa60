#include "tessaphon/svg/svg_dom.hpp"

#include <utility>

namespace tessaphon::svg {

std::string_view local_part(std::string_view name) {
  const auto colon = name.rfind(':');
  return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

bool is_namespace_declaration(std::string_view name) {
  return name == "xmlns" || name.starts_with("xmlns:");
}

const std::string* find_attribute(const xml::XmlElement& element, std::string_view local) {
  for (const auto& attribute : element.attributes)
    if (!is_namespace_declaration(attribute.name) && local_part(attribute.name) == local)
      return &attribute.value;
  return nullptr;
}

const std::string* first_child_text(const xml::XmlElement& element) {
  if (element.children.empty()) return nullptr;
  const auto& first = element.children.front().value;
  if (const auto* text = std::get_if<xml::XmlText>(&first)) return &text->text;
  if (const auto* cdata = std::get_if<xml::XmlCData>(&first)) return &cdata->text;
  return nullptr;
}

SvgDom build_svg_dom(const xml::XmlElement& root) {
  SvgDom dom;
  dom.elements.push_back({&root, local_part(root.name), kNoElement, kNoElement, kNoElement, {},
                          find_attribute(root, "id"), find_attribute(root, "class")});
  // Pre-order with an explicit stack, so a deep document cannot exhaust the call stack.
  std::vector<std::pair<std::uint32_t, std::size_t>> stack{{0, 0}};
  while (!stack.empty()) {
    auto& [index, child] = stack.back();
    const xml::XmlElement& element = *dom.elements[index].element;
    if (child == element.children.size()) {
      stack.pop_back();
      continue;
    }
    const auto* sub = std::get_if<xml::XmlElement>(&element.children[child++].value);
    if (sub == nullptr) continue;
    const auto parent = index;
    const auto at = static_cast<std::uint32_t>(dom.elements.size());
    DomElement entry{sub,        local_part(sub->name),        parent,
                     kNoElement, kNoElement,                   {},
                     find_attribute(*sub, "id"), find_attribute(*sub, "class")};
    auto& siblings = dom.elements[parent].children;
    if (!siblings.empty()) {
      entry.previous = siblings.back();
      dom.elements[siblings.back()].next = at;
    }
    siblings.push_back(at);
    dom.elements.push_back(std::move(entry));
    stack.emplace_back(at, 0);
  }
  return dom;
}

}  // namespace tessaphon::svg

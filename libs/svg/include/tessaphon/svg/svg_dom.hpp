#pragma once
// A navigable view of a parsed SVG document: every element in document order with its parent,
// its neighbouring sibling elements and its element children, all by index. Names are compared by
// their local part only; namespace declarations are not attributes here.
#include <cstdint>
#include <string_view>
#include <vector>

#include "tessaphon/xml/xml_reader.hpp"

namespace tessaphon::svg {

inline constexpr std::uint32_t kNoElement = 0xFFFFFFFF;

struct DomElement {
  const xml::XmlElement* element = nullptr;
  std::string_view local_name;
  std::uint32_t parent = kNoElement;
  std::uint32_t previous = kNoElement;  // previous sibling element
  std::uint32_t next = kNoElement;      // next sibling element
  std::vector<std::uint32_t> children;  // element children in order
  // The id and class values (or null), looked up once since selectors ask for them at every step.
  const std::string* id = nullptr;
  const std::string* classes = nullptr;
};

// Index 0 is the root element. The view borrows the document.
struct SvgDom {
  std::vector<DomElement> elements;
};

SvgDom build_svg_dom(const xml::XmlElement& root);

std::string_view local_part(std::string_view name);
bool is_namespace_declaration(std::string_view name);

// The value of the first attribute with that local name, or null.
const std::string* find_attribute(const xml::XmlElement& element, std::string_view local);

// The text of the element's first child when that child is text or character data, else null.
const std::string* first_child_text(const xml::XmlElement& element);

}  // namespace tessaphon::svg

#include <utility>
#include <variant>
#include <vector>

#include "tessaphon/xml/xml_reader.hpp"

// The element tree that the reader builds.
namespace tessaphon::xml {

XmlElement::XmlElement() = default;
XmlElement::XmlElement(std::string element_name) : name(std::move(element_name)) {}
XmlElement::XmlElement(const XmlElement&) = default;
XmlElement::XmlElement(XmlElement&&) noexcept = default;
XmlElement& XmlElement::operator=(const XmlElement&) = default;
XmlElement& XmlElement::operator=(XmlElement&&) noexcept = default;

XmlElement::~XmlElement() {
  // Every element popped here has its children moved out first, so its own destructor finds an
  // empty list and returns at once.
  std::vector<XmlNode> pending = std::move(children);
  while (!pending.empty()) {
    XmlNode node = std::move(pending.back());
    pending.pop_back();
    if (auto* element = std::get_if<XmlElement>(&node.value)) {
      for (auto& child : element->children) pending.push_back(std::move(child));
      element->children.clear();
    }
  }
}

bool operator==(const XmlElement& a, const XmlElement& b) {
  return a.name == b.name && a.attributes == b.attributes && a.children == b.children;
}

std::string xml_element_text(const XmlElement& element) {
  std::string out;
  for (const auto& child : element.children) {
    if (const auto* text = std::get_if<XmlText>(&child.value)) out += text->text;
    else if (const auto* cdata = std::get_if<XmlCData>(&child.value)) out += cdata->text;
  }
  return out;
}

}  // namespace tessaphon::xml

// Fuzz entry point of the XML reader, under the strict profile and a permissive one. A strict
// read must write out and read back to the same tree, unless its text holds characters that XML
// cannot carry (which the reader passes through and the escaping leaves out).
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <variant>

#include "tessaphon/xml/xml_escape.hpp"
#include "tessaphon/xml/xml_reader.hpp"

using namespace tessaphon::xml;

namespace {

// False for control characters other than tab, line feed and carriage return, and for U+FFFE
// and U+FFFF; the text is valid UTF-8 once read.
bool xml_can_carry(std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c < 0x20 && c != '\t' && c != '\n' && c != '\r') return false;
    if (c == 0xEF && i + 2 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0xBF &&
        (static_cast<unsigned char>(text[i + 2]) & 0xFE) == 0xBE)
      return false;
  }
  return true;
}

bool carried(const XmlElement& element) {
  if (!xml_can_carry(element.name)) return false;
  for (const XmlAttribute& attribute : element.attributes) {
    if (!xml_can_carry(attribute.name) || !xml_can_carry(attribute.value)) return false;
  }
  for (const XmlNode& child : element.children) {
    if (const auto* inner = std::get_if<XmlElement>(&child.value)) {
      if (!carried(*inner)) return false;
    } else if (const auto* text = std::get_if<XmlText>(&child.value)) {
      if (!xml_can_carry(text->text)) return false;
    }
  }
  return true;
}

// Elements and text only; what the strict profile leaves out of the tree is not written.
void write(std::string& out, const XmlElement& element) {
  out += '<';
  out += element.name;
  for (const XmlAttribute& attribute : element.attributes) {
    out += ' ';
    out += attribute.name;
    out += "=\"";
    escape_xml_attribute_text(out, attribute.value);
    out += '"';
  }
  out += '>';
  for (const XmlNode& child : element.children) {
    if (const auto* inner = std::get_if<XmlElement>(&child.value)) {
      write(out, *inner);
    } else if (const auto* text = std::get_if<XmlText>(&child.value)) {
      escape_xml_attribute_text(out, text->text);
    }
  }
  out += "</";
  out += element.name;
  out += '>';
}

std::string written(const XmlElement& root) {
  std::string out;
  write(out, root);
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);

  XmlReadOptions strict;
  if (const auto root = read_xml_document(strict, bytes); root && carried(*root)) {
    (void)xml_element_text(*root);
    const std::string first = written(*root);
    XmlReadOptions again = strict;
    again.max_input_bytes = kXmlUnlimited;
    const auto reread = read_xml_document(again, first);
    if (!reread || written(*reread) != first) std::abort();
  } else if (!root) {
    (void)to_text(root.error().kind);
  }

  XmlReadOptions permissive;
  permissive.strict = false;
  permissive.check_end_names = true;
  permissive.keep_cdata = true;
  permissive.keep_processing_instructions = true;
  permissive.keep_comments = true;
  permissive.drop_whitespace_text = true;
  permissive.keep_namespace_declarations = false;
  permissive.entity_policy = EntityPolicy::KeepLiteral;
  permissive.doctype_policy = DoctypePolicy::Ignore;
  if (const auto root = read_xml_document(permissive, bytes)) {
    const XmlElement copy = *root;
    if (!(copy == *root)) std::abort();
  }
  return 0;
}

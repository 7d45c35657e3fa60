// Fuzz entry point of the XML reader, under the strict profile and a permissive one. A strict
// read must write out and read back to the same tree.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <variant>

#include "tessaphon/xml/xml_escape.hpp"
#include "tessaphon/xml/xml_reader.hpp"

using namespace tessaphon::xml;

namespace {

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
  if (const auto root = read_xml_document(strict, bytes)) {
    (void)xml_element_text(*root);
    const std::string first = written(*root);
    XmlReadOptions again = strict;
    again.max_input_bytes = kXmlUnlimited;
    const auto reread = read_xml_document(again, first);
    if (!reread || written(*reread) != first) std::abort();
  } else {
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

#pragma once
#include <cstdint>
#include <expected>
#include <limits>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace tessaphon::xml {

struct XmlNode;

struct XmlAttribute {
  std::string name;
  std::string value;
  friend bool operator==(const XmlAttribute&, const XmlAttribute&) = default;
};

// One element with everything inside it. Names keep their prefix and colon as written; all text
// is UTF-8 and owned, nothing refers back to the input.
struct XmlElement {
  std::string name;
  std::vector<XmlAttribute> attributes;
  std::vector<XmlNode> children;

  XmlElement();
  explicit XmlElement(std::string element_name);
  XmlElement(const XmlElement&);
  XmlElement(XmlElement&&) noexcept;
  XmlElement& operator=(const XmlElement&);
  XmlElement& operator=(XmlElement&&) noexcept;
  // Takes the subtree apart with an explicit stack, so dropping a deep tree cannot exhaust the
  // call stack.
  ~XmlElement();

  friend bool operator==(const XmlElement&, const XmlElement&);
};

struct XmlText {
  std::string text;
  friend bool operator==(const XmlText&, const XmlText&) = default;
};
struct XmlCData {
  std::string text;
  friend bool operator==(const XmlCData&, const XmlCData&) = default;
};
struct XmlProcessingInstruction {
  std::string target;
  std::string content;
  friend bool operator==(const XmlProcessingInstruction&,
                         const XmlProcessingInstruction&) = default;
};
struct XmlComment {
  std::string text;
  friend bool operator==(const XmlComment&, const XmlComment&) = default;
};

struct XmlNode {
  std::variant<XmlElement, XmlText, XmlCData, XmlProcessingInstruction, XmlComment> value;
  friend bool operator==(const XmlNode&, const XmlNode&) = default;
};

// What an entity reference that is neither predefined nor a character reference does.
enum class EntityPolicy : std::uint8_t {
  Drop,         // left out
  KeepLiteral,  // kept as written, "&name;"
  Reject,       // the read fails with EntityForbidden
};

// What a document type declaration does. No declaration is ever interpreted.
enum class DoctypePolicy : std::uint8_t {
  Ignore,
  RejectInternalSubset,  // only a declaration with an internal subset ("[") fails the read
  Reject,
};

inline constexpr std::uint64_t kXmlUnlimited = std::numeric_limits<std::uint64_t>::max();

// Limits and switches for one read. The defaults are the profile the WAV reader uses for iXML
// chunks: small, strict, and closed to every kind of entity expansion.
struct XmlReadOptions {
  std::uint64_t max_input_bytes = 1048576;
  std::uint64_t max_depth = 32;  // elements open at once, the root included
  std::uint64_t max_nodes = 8192;
  std::uint64_t max_elements = kXmlUnlimited;
  // Also bounds the namespace declarations in scope at once.
  std::uint64_t max_attributes_per_element = 64;
  std::uint64_t max_attributes_total = 8192;
  bool keep_namespace_declarations = true;
  bool strict = true;
  bool check_end_names = false;  // end-tag checks without the rest of `strict`
  bool keep_cdata = false;
  bool keep_processing_instructions = false;
  bool keep_comments = false;
  bool drop_whitespace_text = false;
  EntityPolicy entity_policy = EntityPolicy::Reject;
  DoctypePolicy doctype_policy = DoctypePolicy::Reject;
  friend bool operator==(const XmlReadOptions&, const XmlReadOptions&) = default;
};

enum class XmlReadErrorKind : std::uint8_t {
  InputTooLarge,
  TooDeep,
  TooManyNodes,
  TooManyElements,
  TooManyAttributes,
  TooManyAttributesInTotal,
  DoctypeForbidden,
  EntityForbidden,
  InvalidUtf8,
  Malformed,
  NoRootElement,
};

std::string_view to_text(XmlReadErrorKind kind);

// Why a read failed. `limit` is set for the limit kinds; `position` (a byte offset into the
// UTF-8 form of the input) for EntityForbidden, InvalidUtf8 and Malformed; `text` holds the
// reference name of EntityForbidden or the message of Malformed.
struct XmlReadError {
  XmlReadErrorKind kind = XmlReadErrorKind::Malformed;
  std::uint64_t limit = 0;
  std::uint64_t position = 0;
  std::string text;
  friend bool operator==(const XmlReadError&, const XmlReadError&) = default;
};

// Reads one whole document held in memory and returns its root element. Accepts UTF-8 (with or
// without a byte-order mark) and UTF-16 of either byte order; the encoding named by an XML
// declaration is not consulted. Nothing outside `bytes` is ever fetched.
std::expected<XmlElement, XmlReadError> read_xml_document(const XmlReadOptions& options,
                                                          std::string_view bytes);

// The direct text and CDATA children of `element`, joined in document order.
std::string xml_element_text(const XmlElement& element);

}  // namespace tessaphon::xml

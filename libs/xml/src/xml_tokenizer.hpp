#pragma once
#include <cstddef>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

namespace tessaphon::xml {

// The markup events of one document, read lazily from UTF-8 (or unchecked) bytes in memory.
// The tokenizer checks only the shape of each construct; nesting, end-tag names, duplicate
// attributes and encodings are the tree builder's business.
enum class XmlEventKind {
  StartTag,
  EmptyElementTag,
  EndTag,
  Text,
  CData,
  Comment,
  XmlDeclaration,
  ProcessingInstruction,
  Doctype,
  Reference,
  EndOfInput,
};

struct XmlEvent {
  XmlEventKind kind = XmlEventKind::EndOfInput;
  std::size_t position = 0;  // offset of the event's first byte
  // Tag name (end tags: without trailing white space) or reference name.
  std::string_view name;
  // Attribute region of a start tag; text; CDATA, comment, processing-instruction or doctype
  // content.
  std::string_view body;
  std::size_t target_length = 0;  // processing instructions: length of the target in `body`
};

struct XmlSyntaxError {
  std::size_t position = 0;
  std::string message;
};

class XmlTokenizer {
 public:
  explicit XmlTokenizer(std::string_view input) : input_(input) {}

  // The next event; EndOfInput repeats once the input is used up.
  std::expected<XmlEvent, XmlSyntaxError> next();

 private:
  std::expected<XmlEvent, XmlSyntaxError> markup();
  std::expected<XmlEvent, XmlSyntaxError> start_tag();
  std::expected<XmlEvent, XmlSyntaxError> end_tag();
  std::expected<XmlEvent, XmlSyntaxError> doctype();
  XmlEvent text();

  std::string_view input_;
  std::size_t pos_ = 0;
};

struct XmlRawAttribute {
  std::string_view name;
  std::string_view value;  // the bytes between the quotes
};

// Walks the attribute region of a start tag. Each item is an attribute or the description of a
// malformed one; after a malformed item the walk resumes at the next white space, so one bad
// attribute costs only itself. Duplicates are not checked here.
class XmlAttributeReader {
 public:
  explicit XmlAttributeReader(std::string_view region) : region_(region) {}
  std::optional<std::expected<XmlRawAttribute, std::string>> next();

 private:
  void skip_item();
  std::string_view region_;
  std::size_t pos_ = 0;
  bool first_ = true;
};

}  // namespace tessaphon::xml

#pragma once
#include <string>
#include <string_view>

#include "tessaphon/xml/xml_reader.hpp"

namespace tessaphon::xml {

// The document as UTF-8 bytes: a view of the caller's input when no conversion was needed,
// otherwise of `storage`.
struct DecodedInput {
  std::string storage;
  std::string_view text;
};

// Drops a UTF-8 byte-order mark and converts UTF-16 (marked, or recognised by its zero bytes)
// to UTF-8; an unpaired surrogate becomes U+FFFD and an odd last byte is ignored.
void decode_xml_input(std::string_view bytes, DecodedInput& out);

// True when the raw input holds a document type declaration that `policy` refuses. Runs before
// any parsing, stepping over comments, CDATA sections, processing instructions and quoted runs
// so that the same characters inside them are not taken for a declaration.
bool doctype_refused(std::string_view bytes, DoctypePolicy policy);

}  // namespace tessaphon::xml

#pragma once
#include <string>
#include <string_view>

namespace tessaphon::xml {

// Appends `text` (UTF-8) to `out` in a form that can stand inside a double-quoted attribute value.
// Tab, line feed and carriage return become character references so they survive attribute
// value normalisation; characters XML cannot carry at all are left out. The apostrophe is kept
// as it is, so the result belongs between double quotes.
void escape_xml_attribute_text(std::string& out, std::string_view text);

}  // namespace tessaphon::xml

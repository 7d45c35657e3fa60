#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace tessaphon::xml {

// The character a reference name stands for: one of the five predefined entities or a decimal
// or hexadecimal character reference to an XML character. Nothing else is ever resolved.
std::optional<char32_t> resolve_xml_reference(std::string_view name);

// Offset of the first byte that does not start a well-formed UTF-8 sequence, or nothing.
std::optional<std::size_t> first_invalid_utf8(std::string_view bytes);

// CR LF and every lone CR become LF.
std::string normalize_line_ends(std::string_view text);

bool is_xml_char(char32_t c);

}  // namespace tessaphon::xml

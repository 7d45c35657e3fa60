#include "tessaphon/xml/xml_escape.hpp"

#include "tessaphon/base/utf8.hpp"
#include "xml_text.hpp"

namespace tessaphon::xml {

void escape_xml_attribute_text(std::string& out, std::string_view text) {
  for (std::size_t pos = 0; pos < text.size();) {
    const char32_t c = base::decode_utf8(text, pos);
    switch (c) {
      case U'\t': out += "&#9;"; break;
      case U'\n': out += "&#10;"; break;
      case U'\r': out += "&#13;"; break;
      case U'"': out += "&quot;"; break;
      case U'&': out += "&amp;"; break;
      case U'<': out += "&lt;"; break;
      case U'>': out += "&gt;"; break;
      default:
        if (is_xml_char(c)) base::append_utf8(out, c);
    }
  }
}

}  // namespace tessaphon::xml

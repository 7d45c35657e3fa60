#include "xml_input.hpp"

#include "tessaphon/base/utf8.hpp"

namespace tessaphon::xml {
namespace {

void utf16_to_utf8(std::string_view bytes, bool little_endian, std::string& out) {
  out.reserve(bytes.size() / 2 * 3 / 2);
  const std::size_t units = bytes.size() / 2;
  auto unit = [&](std::size_t i) -> char16_t {
    const auto a = static_cast<unsigned char>(bytes[2 * i]);
    const auto b = static_cast<unsigned char>(bytes[2 * i + 1]);
    return static_cast<char16_t>(little_endian ? (b << 8 | a) : (a << 8 | b));
  };
  for (std::size_t i = 0; i < units; ++i) {
    const char16_t u = unit(i);
    if (u >= 0xD800 && u <= 0xDBFF && i + 1 < units) {
      const char16_t low = unit(i + 1);
      if (low >= 0xDC00 && low <= 0xDFFF) {
        base::append_utf8(out, 0x10000 + ((char32_t(u) - 0xD800) << 10) + (low - 0xDC00));
        ++i;
        continue;
      }
    }
    base::append_utf8(out, (u >= 0xD800 && u <= 0xDFFF) ? U'\uFFFD' : char32_t(u));
  }
}

bool is_doctype_space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r';
}

// Offset of the first `close` at or after `from` that is not inside a quoted run, or npos.
std::size_t find_outside_quotes(std::string_view s, std::size_t from, std::string_view close) {
  while (from < s.size()) {
    const char c = s[from];
    if (c == '"' || c == '\'') {
      const std::size_t end = s.find(c, from + 1);
      if (end == std::string_view::npos) return std::string_view::npos;
      from = end + 1;
    } else if (s.substr(from).starts_with(close)) {
      return from;
    } else {
      ++from;
    }
  }
  return std::string_view::npos;
}

}  // namespace

void decode_xml_input(std::string_view bytes, DecodedInput& out) {
  auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
  if (bytes.starts_with("\xEF\xBB\xBF")) {
    out.text = bytes.substr(3);
  } else if (bytes.size() >= 2 && byte(0) == 0xFF && byte(1) == 0xFE) {
    utf16_to_utf8(bytes.substr(2), true, out.storage);
    out.text = out.storage;
  } else if (bytes.size() >= 2 && byte(0) == 0xFE && byte(1) == 0xFF) {
    utf16_to_utf8(bytes.substr(2), false, out.storage);
    out.text = out.storage;
  } else if (bytes.size() >= 4 && byte(0) != 0 && byte(1) == 0 && byte(2) != 0 && byte(3) == 0) {
    utf16_to_utf8(bytes, true, out.storage);
    out.text = out.storage;
  } else if (bytes.size() >= 4 && byte(0) == 0 && byte(1) != 0 && byte(2) == 0 && byte(3) != 0) {
    utf16_to_utf8(bytes, false, out.storage);
    out.text = out.storage;
  } else {
    out.text = bytes;
  }
}

bool doctype_refused(std::string_view s, DoctypePolicy policy) {
  if (policy == DoctypePolicy::Ignore) return false;
  std::size_t at = 0;
  for (;;) {
    at = s.find('<', at);
    if (at == std::string_view::npos) return false;
    const std::string_view rest = s.substr(at);
    std::size_t end;
    if (rest.starts_with("<!--")) {
      end = s.find("-->", at + 4);
      if (end == std::string_view::npos) return false;
      at = end + 3;
    } else if (rest.starts_with("<![CDATA[")) {
      end = s.find("]]>", at + 9);
      if (end == std::string_view::npos) return false;
      at = end + 3;
    } else if (rest.starts_with("<?")) {
      end = find_outside_quotes(s, at + 2, "?>");
      if (end == std::string_view::npos) return false;
      at = end + 2;
    } else if (rest.size() > 9 && rest.starts_with("<!DOCTYPE") && is_doctype_space(rest[9])) {
      if (policy == DoctypePolicy::Reject) return true;
      // Only an internal subset is refused: walk to the closing ">" and look for "[".
      std::size_t i = at + 9;
      while (i < s.size() && s[i] != '>') {
        if (s[i] == '[') return true;
        if (s[i] == '"' || s[i] == '\'') {
          const std::size_t close = s.find(s[i], i + 1);
          if (close == std::string_view::npos) return false;
          i = close;
        }
        ++i;
      }
      if (i >= s.size()) return false;
      at = i + 1;
    } else {
      end = find_outside_quotes(s, at + 1, ">");
      if (end == std::string_view::npos) return false;
      at = end + 1;
    }
  }
}

}  // namespace tessaphon::xml

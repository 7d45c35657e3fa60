#include "tessaphon/engine/text_filters.hpp"

#include <unicode/uchar.h>

#include "tessaphon/base/utf8.hpp"

namespace tessaphon::engine {

namespace {

bool stays_in_file_name(char32_t c) {
  if (c == U' ' || c == U'-' || c == U'.' || c == U'_') return true;
  const auto code = static_cast<UChar32>(c);
  return u_hasBinaryProperty(code, UCHAR_ALPHABETIC) || (U_GET_GC_MASK(code) & U_GC_N_MASK) != 0;
}

}  // namespace

std::string file_name_chars(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t pos = 0; pos < text.size();) {
    const std::size_t start = pos;
    const char32_t c = base::decode_utf8(text, pos);
    // A bad sequence decodes as U+FFFD, which is neither a letter nor a digit: it becomes "_".
    if (stays_in_file_name(c)) {
      out.append(text.substr(start, pos - start));
    } else {
      out += '_';
    }
  }
  return out;
}

std::string first_chars(std::string_view text, std::size_t count) {
  std::size_t pos = 0;
  for (std::size_t taken = 0; taken < count && pos < text.size(); ++taken) base::decode_utf8(text, pos);
  return std::string(text.substr(0, pos));
}

std::string sanitize_file_stem(std::string_view name) {
  const std::string cleaned = file_name_chars(name);
  std::string_view stem = base::trim_unicode_whitespace(cleaned);
  while (stem.starts_with('.')) stem.remove_prefix(1);
  if (stem.empty()) return "untitled";
  return first_chars(stem, 100);
}

}  // namespace tessaphon::engine

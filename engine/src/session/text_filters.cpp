#include "tessaphon/engine/session/text_filters.hpp"

#include <unicode/uchar.h>

#include "tessaphon/base/utf8.hpp"

namespace tessaphon::engine {

namespace {

bool is_printable(char32_t c) { return c >= 32 && !(c >= 127 && c <= 159); }

// The characters of `text` that `keep` accepts, at most `limit` of them.
template <class Keep>
std::string kept_chars(std::string_view text, std::size_t limit, Keep keep) {
  std::string out;
  std::size_t kept = 0;
  for (std::size_t pos = 0; pos < text.size() && kept < limit;) {
    const char32_t c = base::decode_utf8(text, pos);
    if (!keep(c)) continue;
    base::append_utf8(out, c);
    ++kept;
  }
  return out;
}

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

std::string printable_chars(std::string_view text, std::size_t limit) {
  return kept_chars(text, limit, is_printable);
}

std::string setting_value_chars(std::string_view text, std::size_t limit) {
  return kept_chars(text, limit, [](char32_t c) { return is_printable(c) && c != U'='; });
}

std::string identifier_chars(std::string_view text, std::size_t limit) {
  return kept_chars(text, limit, [](char32_t c) {
    return (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z') || (c >= U'0' && c <= U'9') || c == U'-' ||
           c == U'.' || c == U'_';
  });
}

std::vector<std::string> piece_heads(std::string_view text, char separator) {
  std::vector<std::string> heads;
  for (std::size_t start = 0;;) {
    const std::size_t end = text.find(separator, start);
    heads.push_back(first_chars(text.substr(start, end == std::string_view::npos ? end : end - start), 4));
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return heads;
}

std::vector<std::string_view> content_lines(std::string_view text) {
  std::vector<std::string_view> lines;
  for (std::size_t start = 0; start <= text.size();) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    if (line.ends_with('\r')) line.remove_suffix(1);
    line = base::trim_unicode_whitespace(line);
    if (!line.empty()) lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

}  // namespace tessaphon::engine

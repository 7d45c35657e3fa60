#include <algorithm>
#include <charconv>
#include <string>

#include "json_reader_text.hpp"
#include "tessaphon/base/utf8.hpp"
#include "tessaphon/tssn/json_reader.hpp"
#include "tessaphon/tssn/json_writer.hpp"

// Error reporting of the reader: positions, and the texts that name what was found.
namespace tessaphon::tssn {

std::string describe_string(std::string_view s) {
  std::string out = "string \"";
  std::size_t i = 0;
  while (i < s.size()) {
    const std::size_t start = i;
    const char32_t cp = base::decode_utf8(s, i);
    switch (cp) {
      case '"':
        out += "\\\"";
        continue;
      case '\\':
        out += "\\\\";
        continue;
      case '\t':
        out += "\\t";
        continue;
      case '\n':
        out += "\\n";
        continue;
      case '\r':
        out += "\\r";
        continue;
      default:
        break;
    }
    if (cp < 0x20 || (cp >= 0x7F && cp < 0xA0)) {
      char hex[8];
      const auto r = std::to_chars(hex, hex + sizeof hex, static_cast<std::uint32_t>(cp), 16);
      out += "\\u{";
      out.append(hex, r.ptr);
      out += '}';
    } else {
      out.append(s.substr(start, i - start));
    }
  }
  out += '"';
  return out;
}

std::string describe_float(double f) {
  char buf[40];
  return "floating point `" + std::string(buf, format_f64(f, buf, false)) + "`";
}

std::string ReadError::display() const {
  if (line == 0) return message;
  return message + " at line " + std::to_string(line) + " column " + std::to_string(column);
}

bool JsonReader::fail_at(std::size_t index, std::string message) {
  const std::string_view before = text_.substr(0, index);
  const std::size_t newline = before.rfind('\n');
  const std::size_t line_start = newline == std::string_view::npos ? 0 : newline + 1;
  const auto lines = static_cast<std::uint64_t>(std::count(before.begin(), before.end(), '\n'));
  error_ = ReadError{std::move(message), lines + 1, index - line_start};
  return false;
}

bool JsonReader::fail_here(std::string message) {
  return fail_at(pos_, std::move(message));
}

bool JsonReader::fail_peek(std::string message) {
  return fail_at(std::min(text_.size(), pos_ + 1), std::move(message));
}

bool JsonReader::fail_after_blanks(std::string message) {
  skip_ws();
  return fail_here(std::move(message));
}

bool JsonReader::fail_missing(std::string_view key) {
  return fail_here("missing field `" + std::string(key) + "`");
}

bool JsonReader::fail_short_array(std::size_t given, std::string_view expecting) {
  return fail_here("invalid length " + std::to_string(given) + ", expected " +
                   std::string(expecting));
}

bool JsonReader::fail_unknown_variant(std::string_view name,
                                      std::span<const std::string_view> names) {
  std::string list;
  if (names.size() == 1) {
    list = "`" + std::string(names[0]) + "`";
  } else if (names.size() == 2) {
    list = "`" + std::string(names[0]) + "` or `" + std::string(names[1]) + "`";
  } else {
    list = "one of ";
    for (std::size_t i = 0; i < names.size(); ++i) {
      if (i > 0) list += ", ";
      list += "`" + std::string(names[i]) + "`";
    }
  }
  return fail_here("unknown variant `" + std::string(name) + "`, expected " + list);
}

bool JsonReader::fail_unit_variant(std::string_view expected) {
  return fail_here("invalid type: unit variant, expected " + std::string(expected));
}

bool JsonReader::fail_invalid_type(std::string_view expecting) {
  const int c = peek_token();
  std::string what;
  switch (c) {
    case 'n':
      ++pos_;
      if (!parse_ident("ull")) return false;
      what = "null";
      break;
    case 't':
      ++pos_;
      if (!parse_ident("rue")) return false;
      what = "boolean `true`";
      break;
    case 'f':
      ++pos_;
      if (!parse_ident("alse")) return false;
      what = "boolean `false`";
      break;
    case '"': {
      ++pos_;
      std::string_view s;
      if (!parse_string(s)) return false;
      what = describe_string(s);
      break;
    }
    case '[':
      what = "sequence";
      break;
    case '{':
      what = "map";
      break;
    default: {
      if (c != '-' && !is_digit(c))
        return fail_peek(c < 0 ? "EOF while parsing a value" : "expected value");
      Number n{};
      if (!parse_number(n, false, true)) return false;
      if (n.kind == Number::Kind::Unsigned) {
        what = "integer `" + std::to_string(n.u) + "`";
      } else if (n.kind == Number::Kind::Signed) {
        what = "integer `" + std::to_string(n.i) + "`";
      } else {
        what = describe_float(n.f);
      }
    }
  }
  return fail_here("invalid type: " + what + ", expected " + std::string(expecting));
}

}  // namespace tessaphon::tssn

#include "tessaphon/tssn/json_writer.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

namespace tessaphon::tssn {
namespace {

constexpr std::uint8_t kIsArray = 1;
constexpr std::uint8_t kHasItems = 2;
constexpr std::uint64_t kMaxFirstReservation = 1048576;
constexpr std::string_view kSpaces = "                                                                ";

// Lays out shortest scientific digits ("d.ddde±x" from to_chars) as the document wants them.
// `plain_low` and `plain_high` are the decimal exponents (inclusive, exclusive) of the plain form.
std::size_t lay_out(const char* sci, std::size_t sci_len, int plain_low, int plain_high,
                    bool plus_in_exponent, char* out) {
  std::size_t i = 0;
  std::size_t o = 0;
  if (sci[i] == '-') {
    out[o++] = '-';
    ++i;
  }
  char digits[24];
  std::size_t n = 0;
  for (; i < sci_len && sci[i] != 'e'; ++i) {
    if (sci[i] != '.') digits[n++] = sci[i];
  }
  int exponent = 0;
  std::from_chars(sci + i + 1 + (sci[i + 1] == '+' ? 1 : 0), sci + sci_len, exponent);
  if (n == 1 && digits[0] == '0') {
    std::memcpy(out + o, "0.0", 3);
    return o + 3;
  }
  if (exponent >= plain_low && exponent < plain_high) {
    if (exponent >= 0) {
      const auto whole = static_cast<std::size_t>(exponent) + 1;
      for (std::size_t k = 0; k < whole; ++k) out[o++] = k < n ? digits[k] : '0';
      out[o++] = '.';
      if (n > whole) {
        for (std::size_t k = whole; k < n; ++k) out[o++] = digits[k];
      } else {
        out[o++] = '0';
      }
    } else {
      out[o++] = '0';
      out[o++] = '.';
      for (int k = 0; k < -exponent - 1; ++k) out[o++] = '0';
      for (std::size_t k = 0; k < n; ++k) out[o++] = digits[k];
    }
    return o;
  }
  out[o++] = digits[0];
  if (n > 1) {
    out[o++] = '.';
    for (std::size_t k = 1; k < n; ++k) out[o++] = digits[k];
  }
  out[o++] = 'e';
  if (exponent < 0) {
    out[o++] = '-';
    exponent = -exponent;
  } else if (plus_in_exponent) {
    out[o++] = '+';
  }
  const auto r = std::to_chars(out + o, out + o + 8, exponent);
  return static_cast<std::size_t>(r.ptr - out);
}

}  // namespace

std::size_t format_f64(double value, char* out, bool plus_in_exponent) {
  char sci[40];
  const auto r = std::to_chars(sci, sci + sizeof sci, value, std::chars_format::scientific);
  return lay_out(sci, static_cast<std::size_t>(r.ptr - sci), -5, 16, plus_in_exponent, out);
}

std::size_t format_f32(float value, char* out) {
  char sci[40];
  const auto r = std::to_chars(sci, sci + sizeof sci, value, std::chars_format::scientific);
  return lay_out(sci, static_cast<std::size_t>(r.ptr - sci), -6, 13, true, out);
}

JsonWriter::JsonWriter(Layout layout) : JsonWriter(Mode::Grow, 0, layout) {}

JsonWriter::JsonWriter(Mode mode, std::uint64_t limit, Layout layout) : mode_(mode), layout_(layout), limit_(limit) {
  if (mode == Mode::Grow) buffer_.reserve(128);
  if (mode == Mode::Bounded) buffer_.reserve(std::min(limit, kMaxFirstReservation));
}

JsonWriter JsonWriter::counter(Layout layout) { return JsonWriter(Mode::Count, 0, layout); }

JsonWriter JsonWriter::bounded(std::uint64_t limit, Layout layout) {
  return JsonWriter(Mode::Bounded, limit, layout);
}

std::expected<std::string, std::string> JsonWriter::finish() && {
  if (failed_) return std::unexpected(std::string("failed to write whole buffer"));
  return std::move(buffer_);
}

void JsonWriter::write(std::string_view bytes) {
  if (failed_) return;
  switch (mode_) {
    case Mode::Grow:
      buffer_.append(bytes);
      break;
    case Mode::Count:
      count_ = count_ > std::numeric_limits<std::uint64_t>::max() - bytes.size()
                   ? std::numeric_limits<std::uint64_t>::max()
                   : count_ + bytes.size();
      break;
    case Mode::Bounded: {
      const std::uint64_t room = limit_ - buffer_.size();
      if (bytes.size() > room) {
        buffer_.append(bytes.substr(0, static_cast<std::size_t>(room)));
        overflow_ = true;
        failed_ = true;
      } else {
        buffer_.append(bytes);
      }
      break;
    }
  }
}

void JsonWriter::write_char(char c) { write(std::string_view(&c, 1)); }

void JsonWriter::newline_indent(std::size_t depth) {
  if (layout_ == Layout::Compact) return;
  write_char('\n');
  std::size_t spaces = depth * 2;
  while (spaces > 0) {
    const std::size_t chunk = std::min(spaces, kSpaces.size());
    write(kSpaces.substr(0, chunk));
    spaces -= chunk;
  }
}

// Before an element of an array: the comma after the previous one and the new line.
void JsonWriter::item_prefix() {
  if (open_.empty() || !(open_.back() & kIsArray)) return;
  if (open_.back() & kHasItems) write_char(',');
  open_.back() |= kHasItems;
  newline_indent(open_.size());
}

void JsonWriter::key(std::string_view name) {
  if (!open_.empty()) {
    if (open_.back() & kHasItems) write_char(',');
    open_.back() |= kHasItems;
  }
  newline_indent(open_.size());
  value(name);
  write(layout_ == Layout::Compact ? ":" : ": ");
}

void JsonWriter::begin_object() {
  item_prefix();
  write_char('{');
  open_.push_back(0);
}

void JsonWriter::begin_array() {
  item_prefix();
  write_char('[');
  open_.push_back(kIsArray);
}

void JsonWriter::end_object() {
  const bool had_items = open_.back() & kHasItems;
  open_.pop_back();
  if (had_items) newline_indent(open_.size());
  write_char('}');
}

void JsonWriter::end_array() {
  const bool had_items = open_.back() & kHasItems;
  open_.pop_back();
  if (had_items) newline_indent(open_.size());
  write_char(']');
}

void JsonWriter::value(std::string_view text) {
  // Keys come through here too, after their prefix was written.
  if (!open_.empty() && (open_.back() & kIsArray)) item_prefix();
  static constexpr char kHex[] = "0123456789abcdef";
  write_char('"');
  std::size_t run = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    const char* escape = nullptr;
    char unicode[6];
    switch (c) {
      case '"': escape = "\\\""; break;
      case '\\': escape = "\\\\"; break;
      case '\b': escape = "\\b"; break;
      case '\t': escape = "\\t"; break;
      case '\n': escape = "\\n"; break;
      case '\f': escape = "\\f"; break;
      case '\r': escape = "\\r"; break;
      default:
        if (c >= 0x20) continue;
        unicode[0] = '\\';
        unicode[1] = 'u';
        unicode[2] = '0';
        unicode[3] = '0';
        unicode[4] = kHex[c >> 4];
        unicode[5] = kHex[c & 15];
        break;
    }
    write(text.substr(run, i - run));
    if (escape != nullptr) {
      write(escape);
    } else {
      write(std::string_view(unicode, 6));
    }
    run = i + 1;
  }
  write(text.substr(run));
  write_char('"');
}

void JsonWriter::value(bool flag) {
  item_prefix();
  write(flag ? "true" : "false");
}

void JsonWriter::value_u64(std::uint64_t number) {
  item_prefix();
  char buf[24];
  const auto r = std::to_chars(buf, buf + sizeof buf, number);
  write(std::string_view(buf, static_cast<std::size_t>(r.ptr - buf)));
}

void JsonWriter::value_i64(std::int64_t number) {
  item_prefix();
  char buf[24];
  const auto r = std::to_chars(buf, buf + sizeof buf, number);
  write(std::string_view(buf, static_cast<std::size_t>(r.ptr - buf)));
}

void JsonWriter::value_f64(double number, bool plus_in_exponent) {
  if (!std::isfinite(number)) return value_null();
  item_prefix();
  char buf[40];
  write(std::string_view(buf, format_f64(number, buf, plus_in_exponent)));
}

void JsonWriter::value_f32(float number) {
  if (!std::isfinite(number)) return value_null();
  item_prefix();
  char buf[40];
  write(std::string_view(buf, format_f32(number, buf)));
}

void JsonWriter::value_null() {
  item_prefix();
  write("null");
}

}  // namespace tessaphon::tssn

#include "settings_text.hpp"

#include <charconv>
#include <cmath>

#include "tessaphon/base/utf8.hpp"

namespace tessaphon::desktop_ui::settings {

namespace {

// Shortest round-trip text; whole values keep ".0" so they read back as numbers with a fraction.
template <class F>
std::string shortest(F v) {
  char buffer[64];
  const auto end = std::to_chars(buffer, buffer + sizeof buffer, v).ptr;
  std::string text(buffer, end);
  if (text.find_first_of(".eE") == std::string::npos) text += ".0";
  return text;
}

}  // namespace

void PrettyText::newline(int level) {
  out_ += '\n';
  out_.append(static_cast<std::size_t>(level) * 2, ' ');
}

void PrettyText::f32(float v) {
  if (!std::isfinite(v)) {
    out_ += "null";
    return;
  }
  out_ += shortest(v);
}

void PrettyText::string(std::string_view text) {
  if (!base::is_valid_utf8(text)) failed_ = true;
  out_ += '"';
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    switch (c) {
      case '"': out_ += "\\\""; break;
      case '\\': out_ += "\\\\"; break;
      case '\b': out_ += "\\b"; break;
      case '\t': out_ += "\\t"; break;
      case '\n': out_ += "\\n"; break;
      case '\f': out_ += "\\f"; break;
      case '\r': out_ += "\\r"; break;
      default:
        if (byte < 0x20) {
          static constexpr char kHex[] = "0123456789abcdef";
          out_ += "\\u00";
          out_ += kHex[byte >> 4];
          out_ += kHex[byte & 0xF];
        } else {
          out_ += c;
        }
    }
  }
  out_ += '"';
}

template <class J>
void PrettyText::any_value(const J& v, int level, Numbers numbers) {
  switch (v.type()) {
    case J::value_t::null: out_ += "null"; break;
    case J::value_t::boolean: out_ += v.template get<bool>() ? "true" : "false"; break;
    case J::value_t::number_unsigned: out_ += std::to_string(v.template get<std::uint64_t>()); break;
    case J::value_t::number_integer: out_ += std::to_string(v.template get<std::int64_t>()); break;
    case J::value_t::number_float: {
      const double d = v.template get<double>();
      if (!std::isfinite(d)) {
        out_ += "null";
      } else if (numbers == Numbers::F32 && static_cast<double>(static_cast<float>(d)) == d) {
        out_ += shortest(static_cast<float>(d));
      } else {
        out_ += shortest(d);
      }
      break;
    }
    case J::value_t::string: string(v.template get_ref<const std::string&>()); break;
    case J::value_t::array: {
      if (v.empty()) {
        out_ += "[]";
        break;
      }
      out_ += '[';
      bool first = true;
      for (const auto& element : v) {
        if (!first) out_ += ',';
        first = false;
        newline(level + 1);
        any_value(element, level + 1, numbers);
      }
      newline(level);
      out_ += ']';
      break;
    }
    case J::value_t::object: {
      if (v.empty()) {
        out_ += "{}";
        break;
      }
      out_ += '{';
      bool first = true;
      for (const auto& [key, member] : v.items()) {
        if (!first) out_ += ',';
        first = false;
        newline(level + 1);
        string(key);
        out_ += ": ";
        any_value(member, level + 1, numbers);
      }
      newline(level);
      out_ += '}';
      break;
    }
    default: out_ += "null"; break;  // binary values never occur in parsed text
  }
}

void PrettyText::value(const nlohmann::ordered_json& v, int level, Numbers numbers) { any_value(v, level, numbers); }
void PrettyText::value(const nlohmann::json& v, int level, Numbers numbers) { any_value(v, level, numbers); }

}  // namespace tessaphon::desktop_ui::settings

#include "switch.hpp"

#include <fmt/format.h>

#include <array>

#include "tessaphon/base/utf8.hpp"
#include "tessaphon/log/log.hpp"

namespace tessaphon::app {

std::string_view to_string(Switch value) {
  switch (value) {
    case Switch::Unset:
      return "unset";
    case Switch::On:
      return "on";
    case Switch::Off:
      return "off";
  }
  return "unset";
}

Switch read_env_switch(std::string_view name) {
  const std::string key(name);
  if (key.find('\0') != std::string::npos) return Switch::Unset;
  const std::optional<std::string> value = base::env_bytes(key.c_str());
  if (!value) return Switch::Unset;
  return parse_switch_value(name, base::to_utf8_lossy(*value));
}

Switch parse_switch_value(std::string_view name, std::string_view text) {
  const std::string valid = base::to_utf8_lossy(text);
  const std::string_view trimmed = base::trim_unicode_whitespace(valid);
  if (trimmed.empty()) return Switch::Unset;
  const std::string word = base::ascii_lower(trimmed);
  if (word == "1" || word == "on" || word == "true" || word == "yes") return Switch::On;
  if (word == "0" || word == "off" || word == "false" || word == "no") return Switch::Off;
  log::warn("tessaphon::switch", "{}={} is not 1/on/true/yes or 0/off/false/no; using the default",
            name, quoted_for_log(valid));
  return Switch::Unset;
}

namespace {

struct Range {
  char32_t first;
  char32_t last;
};

// Characters shown escaped: controls, format characters, separators other than the space,
// private use, noncharacters and the planes that hold no characters. Scattered unassigned code
// points elsewhere are shown as they are.
constexpr std::array<Range, 30> kUnprintable{{
    {0x00, 0x1F},        {0x7F, 0xA0},       {0xAD, 0xAD},       {0x600, 0x605},
    {0x61C, 0x61C},      {0x6DD, 0x6DD},     {0x70F, 0x70F},     {0x890, 0x891},
    {0x8E2, 0x8E2},      {0x1680, 0x1680},   {0x180E, 0x180E},   {0x2000, 0x200F},
    {0x2028, 0x202F},    {0x205F, 0x206F},   {0x3000, 0x3000},   {0xD800, 0xF8FF},
    {0xFDD0, 0xFDEF},    {0xFEFF, 0xFEFF},   {0xFFF9, 0xFFFB},   {0xFFFE, 0xFFFF},
    {0x110BD, 0x110BD},  {0x110CD, 0x110CD}, {0x13430, 0x1343F}, {0x1BCA0, 0x1BCA3},
    {0x1D173, 0x1D17A},  {0x1FFFE, 0x1FFFF}, {0x2FFFE, 0x2FFFF}, {0x3FFFE, 0x3FFFF},
    {0x40000, 0xE00FF},   // nothing assigned but the tag characters
    {0xE01F0, 0x10FFFF},  // past the variation selectors: nothing but private use
}};

bool is_printable(char32_t cp) {
  for (const Range& r : kUnprintable)
    if (cp >= r.first && cp <= r.last) return false;
  return true;
}

}  // namespace

std::string quoted_for_log(std::string_view text) {
  const std::string valid = base::to_utf8_lossy(text);
  std::string out = "\"";
  std::size_t pos = 0;
  while (pos < valid.size()) {
    const std::size_t start = pos;
    const char32_t cp = base::decode_utf8(valid, pos);
    switch (cp) {
      case U'"':
        out += "\\\"";
        break;
      case U'\\':
        out += "\\\\";
        break;
      case U'\t':
        out += "\\t";
        break;
      case U'\r':
        out += "\\r";
        break;
      case U'\n':
        out += "\\n";
        break;
      default:
        if (is_printable(cp))
          out.append(valid, start, pos - start);
        else
          out += fmt::format("\\u{{{:x}}}", static_cast<std::uint32_t>(cp));
    }
  }
  out += '"';
  return out;
}

}  // namespace tessaphon::app

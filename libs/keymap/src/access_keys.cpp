#include "tessaphon/keymap/access_keys.hpp"

#include <algorithm>

#include "tessaphon/base/utf8.hpp"
#include "unicode.hpp"

namespace tessaphon::keymap {

namespace {

std::optional<char32_t> normalise(char32_t c, bool dotless_i) {
  if (c == U'i') return dotless_i ? std::nullopt : std::optional<char32_t>(U'I');
  if (c == 0x131) return dotless_i ? std::optional<char32_t>(U'I') : std::nullopt;
  if (c >= U'a' && c <= U'z') return c - 32;
  if ((c >= U'A' && c <= U'Z') || (c >= U'0' && c <= U'9')) return c;
  return std::nullopt;
}

bool is_alphanumeric(char32_t c) {
  if ((c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z') || (c >= U'0' && c <= U'9')) {
    return true;
  }
  return (c >= 0xAA && is_alphabetic(c)) || (c >= 0xB2 && is_numeric(c));
}

std::vector<char32_t> characters(std::string_view text) {
  std::vector<char32_t> chars;
  std::size_t pos = 0;
  while (pos < text.size()) chars.push_back(base::decode_utf8(text, pos));
  return chars;
}

}  // namespace

MenuLabel parse_menu_label(std::string_view label, bool dotless_i) {
  MenuLabel result;
  const auto chars = characters(label);
  std::size_t copied = 0;
  for (std::size_t i = 0; i < chars.size(); ++i) {
    char32_t c = chars[i];
    if (c == U'&') {
      if (i + 1 == chars.size()) break;
      c = chars[++i];
      if (!result.access_key && c != U'&') {
        if (const auto key = normalise(c, dotless_i)) {
          result.access_key = key;
          result.position = copied;
        }
      }
    }
    base::append_utf8(result.text, c);
    ++copied;
  }
  return result;
}

std::vector<AccessKey> assign_access_keys(std::span<const std::string> labels,
                                          std::span<const std::optional<char32_t>> explicit_keys,
                                          bool dotless_i) {
  std::vector<MenuLabel> parsed;
  parsed.reserve(labels.size());
  for (const auto& label : labels) parsed.push_back(parse_menu_label(label, dotless_i));

  std::vector<AccessKey> keys(labels.size());
  std::vector<char32_t> used;
  const auto is_used = [&](char32_t key) { return std::ranges::find(used, key) != used.end(); };

  for (std::size_t i = 0; i < parsed.size(); ++i) {
    std::optional<AccessKey> choice;
    if (parsed[i].access_key) {
      choice = AccessKey{*parsed[i].access_key, AccessKeyPlacement::Shown, parsed[i].position};
    } else if (i < explicit_keys.size() && explicit_keys[i]) {
      if (const auto key = normalise(*explicit_keys[i], dotless_i)) {
        choice = AccessKey{*key, AccessKeyPlacement::Hidden, 0};
        const auto chars = characters(parsed[i].text);
        for (std::size_t at = 0; at < chars.size(); ++at) {
          if (normalise(chars[at], dotless_i) == key) {
            choice->placement = AccessKeyPlacement::Shown;
            choice->position = at;
            break;
          }
        }
      }
    }
    if (choice && !is_used(choice->key)) {
      keys[i] = *choice;
      used.push_back(choice->key);
    }
  }

  for (std::size_t i = 0; i < parsed.size(); ++i) {
    if (keys[i].placement != AccessKeyPlacement::Unassigned) continue;
    const auto chars = characters(parsed[i].text);
    // Word starts first, then every character from the start.
    std::vector<std::size_t> order;
    for (std::size_t at = 0; at < chars.size(); ++at) {
      if (is_alphanumeric(chars[at]) && (at == 0 || !is_alphanumeric(chars[at - 1]))) {
        order.push_back(at);
      }
    }
    for (std::size_t at = 0; at < chars.size(); ++at) order.push_back(at);
    for (const std::size_t at : order) {
      const auto key = normalise(chars[at], dotless_i);
      if (!key || is_used(*key)) continue;
      keys[i] = AccessKey{*key, AccessKeyPlacement::Shown, at};
      used.push_back(*key);
      break;
    }
  }
  return keys;
}

}  // namespace tessaphon::keymap

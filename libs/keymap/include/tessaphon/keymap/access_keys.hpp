#pragma once
// Menu access keys: "&" markers in labels, explicit keys, and keys picked from the item texts so
// that the keys of one menu are distinct.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tessaphon::keymap {

struct MenuLabel {
  std::string text;
  // "A" to "Z" or "0" to "9".
  std::optional<char32_t> access_key;
  // In characters of `text`.
  std::size_t position = 0;
  friend bool operator==(const MenuLabel&, const MenuLabel&) = default;
};

enum class AccessKeyPlacement : std::uint8_t { Hidden = 0, Shown = 1, Unassigned = 2 };

struct AccessKey {
  char32_t key = 0;
  AccessKeyPlacement placement = AccessKeyPlacement::Unassigned;
  std::size_t position = 0;
  friend bool operator==(const AccessKey&, const AccessKey&) = default;
};

// `dotless_i`: the dotless "ı" stands for I and the dotted "i" for nothing (languages whose
// upper-case "i" is not "I").
MenuLabel parse_menu_label(std::string_view label, bool dotless_i);

// One result per label; `explicit_keys` may be shorter than `labels`.
std::vector<AccessKey> assign_access_keys(std::span<const std::string> labels,
                                          std::span<const std::optional<char32_t>> explicit_keys,
                                          bool dotless_i);

}  // namespace tessaphon::keymap

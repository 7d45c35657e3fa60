#pragma once
// Name comparison of the shortcut texts: ASCII letters fold, every other byte must be equal.
#include <string_view>

namespace tessaphon::keymap {

constexpr char ascii_fold_byte(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + ('a' - 'A')) : c;
}

constexpr bool ascii_equal_fold(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (ascii_fold_byte(a[i]) != ascii_fold_byte(b[i])) return false;
  }
  return true;
}

}  // namespace tessaphon::keymap

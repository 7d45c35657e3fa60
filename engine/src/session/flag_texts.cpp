#include "tessaphon/engine/session/flag_texts.hpp"

#include "tessaphon/base/utf8.hpp"
#include "tessaphon/engine/session/text_filters.hpp"

namespace tessaphon::engine {

std::optional<std::string> flag_text_get(const tssn::EditState& edit, std::string_view key) {
  const std::string prefix = std::string(key) + "=";
  const auto it = edit.flags.lower_bound(prefix);
  if (it == edit.flags.end() || !it->starts_with(prefix)) return std::nullopt;
  return it->substr(prefix.size());
}

void flag_text_set(tssn::EditState& edit, std::string_view key, std::optional<std::string_view> text) {
  const std::string prefix = std::string(key) + "=";
  for (auto it = edit.flags.lower_bound(prefix); it != edit.flags.end() && it->starts_with(prefix);) {
    it = edit.flags.erase(it);
  }
  if (!text) return;
  const std::string valid = base::to_utf8_lossy(*text);
  const std::string_view trimmed = base::trim_unicode_whitespace(valid);
  if (trimmed.empty()) return;
  edit.flags.insert(prefix + first_chars(trimmed, 200));
}

}  // namespace tessaphon::engine

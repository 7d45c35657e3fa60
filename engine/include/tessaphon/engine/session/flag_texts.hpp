#pragma once
// Texts kept in the edit state's flag set as "key=value" entries, for settings that have no
// document key of their own ("disk.root=...", "score.title=...").
#include <optional>
#include <string>
#include <string_view>

#include "tessaphon/tssn/edit_state.hpp"

namespace tessaphon::engine {

// The text after "key=" of the first entry that begins with it.
std::optional<std::string> flag_text_get(const tssn::EditState& edit, std::string_view key);

// Removes every "key=" entry; then, when `text` trimmed is not empty, stores "key=" and its first
// 200 characters.
void flag_text_set(tssn::EditState& edit, std::string_view key, std::optional<std::string_view> text);

}  // namespace tessaphon::engine

#pragma once
// Reading and writing ui.json, the UI settings kept between runs.
#include <expected>
#include <optional>
#include <string>

#include "tessaphon/desktop_ui/ui_state.hpp"

namespace tessaphon::app {

inline constexpr std::size_t ui_settings_limit = 4 * 1024 * 1024;

// The stored settings; nothing when the file does not exist; otherwise the failure sentence.
// `repair_layouts` is what start-up passes; it matters once dock layouts are stored.
std::expected<std::optional<desktop_ui::UiState>, std::string> load_ui_settings(
    const std::string& path, bool repair_layouts);

// Replaces the file atomically. A stored file that cannot be read is never overwritten: the save
// then fails with the sentence of that read.
std::expected<void, std::string> save_ui_settings(const std::string& path,
                                                  const desktop_ui::UiState& state);

// The document text of `state` and its reverse; the reader's errors carry no position.
std::string write_ui_state(const desktop_ui::UiState& state);
std::expected<desktop_ui::UiState, std::string> read_ui_state(std::string_view text);

}  // namespace tessaphon::app

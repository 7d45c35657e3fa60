#pragma once
// Reading and writing ui.json, the UI settings kept between runs.
#include <expected>
#include <optional>
#include <string>

#include "tessaphon/desktop_ui/ui_state.hpp"

namespace tessaphon::app {

inline constexpr std::size_t ui_settings_limit = 4 * 1024 * 1024;

// The stored settings; nothing when the file does not exist; otherwise the failure sentence.
// Start-up passes `repair_layouts`, so that one unusable stored layout costs only that layout.
std::expected<std::optional<desktop_ui::UiState>, std::string> load_ui_settings(
    const std::string& path, bool repair_layouts);

// Replaces the file atomically. A stored file that cannot be read is never overwritten: the save
// then fails with the sentence of that read.
std::expected<void, std::string> save_ui_settings(const std::string& path,
                                                  const desktop_ui::UiState& state);

// The settings file's text as a record: parsed, its layout version step taken, (with
// `repair_layouts`) each stored layout that does not read or breaks its rules dropped, read, and
// both layouts checked. The failure sentence is the one `load_ui_settings` gives.
std::expected<desktop_ui::UiState, std::string> read_ui_settings_text(std::string_view text,
                                                                     bool repair_layouts);

}  // namespace tessaphon::app

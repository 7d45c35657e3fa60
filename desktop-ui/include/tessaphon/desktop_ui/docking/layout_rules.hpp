#pragma once
// The application's own rules on the layouts of its two main windows, beyond the dock model's
// validation, and the guard that drops layouts stored in an older form.
#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "tessaphon/desktop_ui/docking/panel.hpp"

namespace tessaphon::desktop_ui::docking {

// The sentence the desktop reports for a dock model failure.
std::string dock_error_text(behavior::DockError error);

// The Edit window's rules: a valid model, the document view docked alone in the tree, at most
// six hidden panels, and hidden panels that can go back without covering the document view.
// The sentence of the first broken rule; nothing when the layout passes.
std::optional<std::string> check_dock_layout(const Workspace& layout);
// The Edit window's rules, and no clip list or MIDI editor.
std::optional<std::string> check_mix_layout(const Workspace& layout);

// On a parsed settings object whose "docking_version" is not a positive integer, drops both
// stored layouts and sets the version to 1. Anything other than an object is left alone.
void migrate_docking_version(nlohmann::json& value);

}  // namespace tessaphon::desktop_ui::docking

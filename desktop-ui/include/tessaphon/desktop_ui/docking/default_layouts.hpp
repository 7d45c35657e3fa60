#pragma once
#include "tessaphon/desktop_ui/docking/panel.hpp"

namespace tessaphon::desktop_ui::docking {

// The Edit window's first arrangement: tracks docked at the start, clips at the end, the canvas
// over the MIDI editor in the middle, memory locations and undo history floating.
Workspace default_edit_layout();

}  // namespace tessaphon::desktop_ui::docking

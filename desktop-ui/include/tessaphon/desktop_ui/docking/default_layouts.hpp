#pragma once
#include "tessaphon/desktop_ui/docking/panel.hpp"

namespace tessaphon::desktop_ui::docking {

// The Edit window's first arrangement: tracks docked at the start, clips at the end, the canvas
// over the MIDI editor in the middle, memory locations and undo history floating.
Workspace default_edit_layout();
// The Mix window's: tracks docked at the start beside the channel strips, with the same two
// floating windows; the Mix window has no clip list and no MIDI editor.
Workspace default_mix_layout();

}  // namespace tessaphon::desktop_ui::docking

#pragma once
// What the shell's UI step draws until the desktop UI draws its windows: the session's name, the
// status message and the status line over the window.
namespace tessaphon::gui {
class Context;
}

namespace tessaphon::desktop_ui {

struct AppState;

// Hands the installed fonts to the toolkit when they change, then paints the lines that are not
// empty.
void paint_shell_stand_in(AppState& state, gui::Context& ctx);

}  // namespace tessaphon::desktop_ui

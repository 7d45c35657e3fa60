#pragma once
// What the shell's UI step draws until the desktop UI draws its windows: the session's name and
// the status message on the window's background.
namespace tessaphon::gui {
class Context;
}

namespace tessaphon::desktop_ui {

struct AppState;

// Hands the installed fonts to the toolkit when they change, then paints the two lines.
void paint_shell_stand_in(AppState& state, gui::Context& ctx);

}  // namespace tessaphon::desktop_ui

#pragma once
// Keeps a failure inside a frame step from ending the program: the step's failure is caught at
// the frame boundary, logged, and once per session revision the session is autosaved and the
// user is told what happened.
#include <functional>
#include <string>
#include <initializer_list>
#include <string_view>

#include "tessaphon/desktop_ui/app_state.hpp"

namespace tessaphon::desktop_ui {

inline constexpr std::string_view kInternalErrorAutosaved =
    "Tessaphon hit an internal error (see the log). Your changes were autosaved: save them, then restart "
    "Tessaphon.";
inline constexpr std::string_view kInternalErrorRestart =
    "Tessaphon hit an internal error (see the log). Restart Tessaphon to be safe.";

// Runs `step`. A failure it raises ends the step for this frame and returns normally; the first
// failure at each session revision logs its description, autosaves a session with unsaved
// changes, and puts the matching notice into the status text. Both frame steps share the record
// of the revision last handled.
void run_guarded(AppState& state, const std::function<void()>& step);

void app_logic_guarded(AppState& state, gui::Context& ctx);
void app_frame_guarded(AppState& state, gui::Context& ctx);

// Writes an autosave of the open session now. False when the autosave store is not set up or the
// write fails; a failure leaves "Autosave failed: {e}" in the status text.
bool autosave_now(AppState& state);

// The user-interface text for an English source text in the current language; English until
// the translation tables are wired in.
std::string tr_ui_text(std::string_view english);

// One named value of a message template.
struct UiFormatArg {
  std::string_view name;
  std::string_view value;
};
// The template translated like `tr_ui_text`, each {name} replaced by its value; "{{" and "}}"
// stand for literal braces, and a placeholder without a value is kept as written.
std::string tr_ui_format(std::string_view english, std::initializer_list<UiFormatArg> args);

}  // namespace tessaphon::desktop_ui

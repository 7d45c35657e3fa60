#pragma once
// The file dialogs the desktop application asks the user through, with the filter each command
// offers.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tessaphon/desktop/file_dialog.hpp"
#include "tessaphon/desktop_ui/app_state.hpp"

namespace tessaphon::app {

// The filter offered when picking an existing file for `command`.
desktop::FileFilter open_filter_for(std::string_view command);
// The filter offered when choosing a file to save for `command`.
desktop::FileFilter save_filter_for(std::string_view command);

// The save dialog for `command`: it starts in the suggested path's folder when that exists and
// proposes the suggested file name when it is a plain UTF-8 name.
desktop::FileDialogRequest save_request_for(std::string_view command, std::string_view suggested);

desktop_ui::DialogHooks dialog_hooks();

}  // namespace tessaphon::app

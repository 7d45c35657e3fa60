#pragma once

namespace tessaphon::editor_window {

// True on the thread that runs the user interface: the process's initial thread, or the thread
// that named itself "main". Plug-in editors are only ever touched there.
bool is_main_thread();

}  // namespace tessaphon::editor_window

#include "tessaphon/editor_window/main_thread.hpp"

#include "tessaphon/base/thread_name.hpp"

namespace tessaphon::editor_window {

bool is_main_thread() { return base::current_thread_name() == "main"; }

}  // namespace tessaphon::editor_window

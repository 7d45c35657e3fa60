#pragma once
#include <string_view>

namespace tessaphon::base {

// Names the calling thread: the kernel sees at most the first 15 bytes (cut at a character
// boundary), while current_thread_name() gives back the full name.
void set_current_thread_name(std::string_view name);

// The name given with set_current_thread_name(); otherwise "main" on the process's main thread
// and "?" on any other thread.
std::string_view current_thread_name();

}  // namespace tessaphon::base

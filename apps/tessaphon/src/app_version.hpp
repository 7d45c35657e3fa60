#pragma once
#include <string_view>

namespace tessaphon::app {

// The process-wide version cell: set once at start-up, read by the About window. An empty cell
// reads as the package version too.
void set_app_version(std::string_view version);
std::string_view app_version();

}  // namespace tessaphon::app

#pragma once
#include <string>
#include <string_view>

namespace tessaphon::host {

// The name of the temporary file that replaces the file named `file_name`: its extension
// followed by ".tmp" after the stem ("notes.json.tmp"; "notes..tmp" without an extension).
std::string host_temporary_name(std::string_view file_name);

}  // namespace tessaphon::host

#pragma once
// Autosaves that earlier runs left behind.
#include <string>
#include <vector>

namespace tessaphon::engine {

// The autosaved sessions in the `Autosave` folder that can be recovered. Nothing is written
// there yet, so there is nothing to offer.
std::vector<std::string> scan_autosaves(const std::string& autosave_dir);

}  // namespace tessaphon::engine

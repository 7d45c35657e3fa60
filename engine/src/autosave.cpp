#include "tessaphon/engine/autosave.hpp"

namespace tessaphon::engine {

std::vector<std::string> scan_autosaves(const std::string&) { return {}; }

}  // namespace tessaphon::engine

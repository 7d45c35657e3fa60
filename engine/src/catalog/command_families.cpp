// The command families' own lists. A family whose commands are not built yet has an empty list
// here; the family replaces its line with its real list when it lands.
#include <span>

#include "tessaphon/engine/catalog/command_catalog.hpp"

namespace tessaphon::engine {

std::span<const CommandSpec> edit_more_command_list() { return {}; }
std::span<const CommandSpec> clip_more_command_list() { return {}; }

}  // namespace tessaphon::engine

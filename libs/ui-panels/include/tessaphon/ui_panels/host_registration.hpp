#pragma once
// The registration of the dock host that draws in the current pass: two words the panel
// sections keep in the UI context (the host's area id, then its state word), copied into every
// dock drag so that the area can tell its own drags apart.
#include <array>
#include <cstdint>

#include "tessaphon/gui/context.hpp"

namespace tessaphon::ui_panels {

using HostRegistration = std::array<std::uint64_t, 2>;

void set_host_registration(gui::Context& ctx, HostRegistration registration);
void clear_host_registration(gui::Context& ctx);

// The stored registration; both words 0 when none is stored.
HostRegistration host_registration(gui::Context& ctx);

}  // namespace tessaphon::ui_panels

// The build flavour, fixed when the program is built: compiled into each executable on its own,
// so a nightly and a stable program share every other object.
#include "launch_profile.hpp"

namespace tessaphon::app {

bool is_nightly_build() { return TESSAPHON_NIGHTLY_BUILD != 0; }

}  // namespace tessaphon::app

#pragma once
// "Midnight Groove": a complete 24-bar piece built in memory, with generated drums, bass and pad,
// two instrument parts, a reverb return, a mastered main mix, markers and a volume ride.
#include "tessaphon/tssn/session.hpp"

namespace tessaphon::engine {

// Always the same session, sample for sample, with identifiers in creation order.
tssn::Session build_demo_session();

}  // namespace tessaphon::engine

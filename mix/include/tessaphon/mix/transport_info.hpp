#pragma once
// What plug-ins are told about the transport at the start of a cycle, from the tempo and meter map.
#include <cstdint>

#include "tessaphon/dsp/plugins/plugin_instance.hpp"
#include "tessaphon/tssn/session.hpp"

namespace tessaphon::mix {

// Tempo, bar and time signature in force at `position` (samples at the session rate).
dsp::TransportInfo build_transport_info(const tssn::Session& session, std::int64_t position, bool playing,
                                        bool recording);

}  // namespace tessaphon::mix

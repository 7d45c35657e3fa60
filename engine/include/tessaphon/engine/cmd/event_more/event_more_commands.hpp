#pragma once
// The second event family: the time, tempo and MIDI operations windows, song start, tempo
// curves, note selection, input quantize, step input, stored performances, MIDI track offsets
// and real-time properties, chord extraction, beat analysis and retrospective record.
#include <expected>

#include "tessaphon/engine/catalog/command_catalog.hpp"

namespace tessaphon::engine {

using EventMoreOutcome = std::expected<Json, CommandError>;

}  // namespace tessaphon::engine

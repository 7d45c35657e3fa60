#pragma once
// Fades and crossfades over a range of one track. A crossfade is two overlapping clips, the
// left one fading out and the right one fading in; creating one extends butt-spliced clips into
// each other's spare source material, deleting one cuts the overlap at its middle.
#include <cstdint>

#include "tessaphon/tssn/session.hpp"

namespace tessaphon::engine {

// Crossfades the splices strictly inside [start, end) and gives the clips reaching in from
// outside a fade-in or fade-out up to the range edge; gives how many fades and crossfades were
// made.
std::size_t create_fades_in_range(tssn::Session& session, std::uint64_t track, std::int64_t start, std::int64_t end,
                                  tssn::FadeShape shape);

// Clears both fades of the clips overlapping [start, end) (of those containing `start` when the
// range is empty) and makes overlapping neighbours butt at the overlap's middle. A clip lying
// wholly inside another one is not cut: both just lose their fades. Gives how many clips had a
// fade.
std::size_t delete_fades_in_range(tssn::Session& session, std::uint64_t track, std::int64_t start, std::int64_t end);

}  // namespace tessaphon::engine

#pragma once
// What depends only on the shape of a session: the order in which tracks render so that every bus
// is complete before a track reads it, a hash of everything that shapes the graph, and the solo rule.
#include <cstdint>
#include <vector>

#include "tessaphon/tssn/session.hpp"

namespace tessaphon::mix {

// Every track index once: the tracks that are neither Aux nor Folder in session order, then the
// Aux and Folder tracks ordered by how many bus hops feed them.
std::vector<std::uint64_t> track_processing_order(const tssn::Session& session);

// Changes whenever a track, route, plug-in id, bus or the main format changes; faders, pans, clips
// and automation leave it alone.
std::uint64_t structure_fingerprint(const tssn::Session& session);

// True when another track's solo silences `track`.
bool silenced_by_solo(const tssn::Session& session, const tssn::Track& track, bool any_solo);

// Whether some active track counts as soloed this cycle (directly or through its VCA master).
bool any_track_soloed(const tssn::Session& session);

}  // namespace tessaphon::mix

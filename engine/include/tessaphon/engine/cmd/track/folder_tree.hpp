#pragma once
// Routing folders. A Folder track whose mixer input is a bus routes its members into that bus;
// each track names the folder that holds it in `folder`, and a folder's contents follow it in the
// track list as one run. Walks up the folder links stop after 64 steps (`folder_ancestors`).
#include <cstddef>
#include <cstdint>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>

#include "tessaphon/engine/session/track_queries.hpp"
#include "tessaphon/tssn/session.hpp"

namespace tessaphon::engine {

// The bus a folder's members output to: the track's input when that is a bus route.
std::optional<std::uint64_t> folder_bus(const tssn::Track& track);

// The first of `base`, "`base` 2", "`base` 3", ... that no bus other than `except` carries,
// compared byte for byte.
std::string unique_bus_name(std::span<const tssn::Bus> busses, std::string_view base,
                            std::optional<std::uint64_t> except = std::nullopt);

// Whether `ancestor` is met on the walk up from `track`'s folder.
bool is_inside(const tssn::TrackList& tracks, const TrackPositions& positions,
               const tssn::Track& track, std::uint64_t ancestor);

// The first position after `at` whose track is not inside the track at `at` (or the list's
// length): where that folder's contents end.
std::size_t subtree_end(const tssn::TrackList& tracks, const TrackPositions& positions,
                        std::size_t at);

// Moves the listed tracks, together with everything inside them, to the end of `folder`'s
// contents in their previous order; `folder` itself never moves. No `folder` link changes: the
// caller sets those first. The tracks are moved, not copied, so every track stays shared with
// earlier copies of the list. Without `folder` in the list nothing moves.
void place_in_folder(tssn::Session& session, std::uint64_t folder,
                     std::span<const std::uint64_t> ids);

// Moves the track at `from` so that it stands at `to` (both positions in the list), moving the
// tracks' holders so that none is copied.
void move_track_row(tssn::TrackList& tracks, std::size_t from, std::size_t to);

// Takes the tracks of `taken` out of the list and puts them back, in their list order, right
// after the contents of `anchor` in the list of the others. Without `anchor` nothing moves.
void place_after_contents(tssn::TrackList& tracks, const std::set<std::uint64_t>& taken,
                          std::uint64_t anchor);

}  // namespace tessaphon::engine

#pragma once
// Turning a command's target arguments, or the edit selection, into ordered target lists. Pure:
// elements of the wrong kind and ids that name nothing are skipped, never reported.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "tessaphon/engine/core/json_value.hpp"
#include "tessaphon/tssn/track.hpp"

namespace tessaphon::engine {

// A non-negative integer, the only form an id or an index takes; fractions, negative numbers and
// every other kind give nothing.
std::optional<std::uint64_t> json_id(const Json& value);

// The elements of a JSON array written as non-negative integers (no fraction or exponent), in
// array order with repeats. A value that is not an array gives nothing.
std::vector<std::uint64_t> json_u64_list(const Json& array);
// The string elements of a JSON array, copied, in array order with repeats.
std::vector<std::string> json_text_list(const Json& array);
// As `json_u64_list`, each id once, at its first place.
std::vector<std::uint64_t> unique_json_ids(const Json& array);

// The ids of the clips on the active playlists of the selected tracks that meet the edit range,
// track by track in session order. With end after start a clip of positive length must overlap
// the range (touching is not overlapping); otherwise the clip must hold the point start.
std::vector<std::uint64_t> clips_under_selection(const tssn::TrackList& tracks,
                                                 std::span<const std::uint64_t> selected_tracks,
                                                 tssn::Range selection);

// The ids of the session's tracks that are selected, in session order, each once.
std::vector<std::uint64_t> selected_tracks_in_order(const tssn::TrackList& tracks,
                                                    std::span<const std::uint64_t> selected_tracks);

}  // namespace tessaphon::engine

#pragma once
// The track family: creating, deleting, naming, sizing, colouring, grouping, routing, folding
// into routing folders, switching flags and playlists of tracks. Every handler reads and checks
// its arguments first and refuses with the bad-parameters error of its command; the engine's
// command entry puts the session back after any refusal.
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "tessaphon/engine/catalog/command_catalog.hpp"
#include "tessaphon/engine/core/command_error.hpp"
#include "tessaphon/engine/core/json_value.hpp"
#include "tessaphon/tssn/track.hpp"

namespace tessaphon::engine {

class Engine;

// What every handler of the family gives: its JSON answer or the refusal.
using TrackOutcome = std::expected<Json, CommandError>;

// The bad-parameters refusal of `command`.
CommandError track_error(std::string_view command, std::string sentence);

// The one track named by `key` (an id or a name), which `command` requires: "`{key}` required"
// when it is absent.
std::expected<std::uint64_t, CommandError> required_track_arg(const Engine& engine, std::string_view command,
                                                              const Json& params, std::string_view key = "track");

// The place of the first track with `id` in the list.
std::optional<std::size_t> track_position(const tssn::TrackList& tracks, std::uint64_t id);

}  // namespace tessaphon::engine

#pragma once
// The shared vocabulary by which command handlers turn their JSON parameters into targets:
// sample positions, time ranges, tracks, clips, with the fallbacks to the edit selection when a
// parameter is absent. Nothing here changes the session. Parameters that are not a JSON object
// behave like an object with no keys; keys match byte for byte.
#include <cstdint>
#include <expected>
#include <optional>
#include <string_view>
#include <vector>

#include "tessaphon/engine/core/command_error.hpp"
#include "tessaphon/engine/core/json_value.hpp"
#include "tessaphon/tssn/track.hpp"

namespace tessaphon::engine {

class Engine;

// Every position taken from parameters lies within plus or minus 2^40 samples.
inline constexpr std::int64_t kPositionLimit = std::int64_t{1} << 40;

// The value under `key`, or null when absent or when the parameters are not an object.
const Json* param_get(const Json& params, std::string_view key);
// The text when the value is a JSON string.
std::optional<std::string_view> param_str(const Json& params, std::string_view key);
// The value when it is a JSON boolean ("true" and 1 are not).
bool param_bool_or(const Json& params, std::string_view key, bool fallback);
// An integer as it is (an unsigned one above the signed range saturates), a finite fraction
// rounded half away from zero; anything else gives `fallback`.
std::int64_t param_i64_or(const Json& params, std::string_view key, std::int64_t fallback);

// A sample count, {"seconds": number}, or counter text ("bars_beats:3|1|000", or tried in the
// main counter's format and then every format); none when the key is absent. Refusals are the
// bad-parameters error of `command`.
std::expected<std::optional<std::int64_t>, CommandError> parse_position_arg(
    const Engine& engine, std::string_view command, const Json& params, std::string_view key);

// "start", "end" and "length" (a null "start" counts as absent); the edit selection when none is
// given. A range from parameters always has its start at or before its end.
std::expected<tssn::Range, CommandError> resolve_range(const Engine& engine, std::string_view command,
                                                       const Json& params);

// A track id that exists, or a track name (exact, else ignoring ASCII case); none when absent.
std::expected<std::optional<std::uint64_t>, CommandError> resolve_track_arg(
    const Engine& engine, std::string_view command, const Json& params, std::string_view key);

// "tracks" as an array (each track once), else "track", else the selected tracks in session
// order. May be empty.
std::expected<std::vector<std::uint64_t>, CommandError> tracks_from_params(
    const Engine& engine, std::string_view command, const Json& params);

// As `tracks_from_params`, refusing an empty list.
std::expected<std::vector<std::uint64_t>, CommandError> resolve_tracks(
    const Engine& engine, std::string_view command, const Json& params);

// "clips" as an array (non-negative integers, each once, others skipped), else "clip", else the
// selected clips, else the clips under the edit selection on the selected tracks. Never refuses;
// ids are not checked against the session.
std::vector<std::uint64_t> resolve_clips(const Engine& engine, const Json& params);

// "clip" as a non-negative integer, unchecked.
std::expected<std::uint64_t, CommandError> require_clip_id(const Json& params, std::string_view command);

}  // namespace tessaphon::engine

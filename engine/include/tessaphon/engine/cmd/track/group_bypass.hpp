#pragma once
// Bypassing a group of inserts (slots A-E or F-J, or the built-in plug-ins of one category) and
// muting a group of sends on the target tracks in one step. Without a boolean the group toggles:
// on while any member of it is still off, off once all of it is on.
#include <cstddef>
#include <cstdint>
#include <functional>

#include "tessaphon/engine/cmd/track/track_commands.hpp"

namespace tessaphon::engine {

// Answers whether an occupied insert slot (index, built-in category or 255) is in the group.
using InsertGroupTest = std::function<bool(std::size_t slot, std::uint8_t category)>;

// Sets `bypass` on every insert of the targets that passes `in_group`; refusals name
// "track.bypass_inserts". Answers {"bypass": value, "inserts": slots set}.
TrackOutcome bypass_matching_inserts(Engine& engine, const Json& params, const InsertGroupTest& in_group);

// Sets `mute` on the occupied send slots first <= i < end of the targets; refusals name
// "track.mute_sends". Answers {"mute": value, "sends": slots set}.
TrackOutcome mute_send_range(Engine& engine, const Json& params, std::size_t first, std::size_t end);

TrackOutcome track_bypass_inserts_ae_command(Engine& engine, const Json& params);
TrackOutcome track_bypass_inserts_fj_command(Engine& engine, const Json& params);
TrackOutcome track_bypass_eq_command(Engine& engine, const Json& params);
TrackOutcome track_bypass_dynamics_command(Engine& engine, const Json& params);
TrackOutcome track_bypass_reverb_command(Engine& engine, const Json& params);
TrackOutcome track_bypass_delay_command(Engine& engine, const Json& params);
TrackOutcome track_bypass_modulation_command(Engine& engine, const Json& params);
TrackOutcome track_mute_sends_command(Engine& engine, const Json& params);
TrackOutcome track_mute_sends_ae_command(Engine& engine, const Json& params);
TrackOutcome track_mute_sends_fj_command(Engine& engine, const Json& params);

}  // namespace tessaphon::engine

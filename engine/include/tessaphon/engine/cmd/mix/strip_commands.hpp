#pragma once
// Channel strip commands: volume, pan, the strip switches, input trim, automation mode, clearing
// all solos or mutes, and new buses. Every handler checks all its arguments before it takes the
// session for writing, so a refusal leaves the session and its revision alone.
#include <cstdint>
#include <expected>
#include <span>
#include <string_view>
#include <vector>

#include "tessaphon/engine/core/command_error.hpp"
#include "tessaphon/engine/core/json_value.hpp"
#include "tessaphon/tssn/location.hpp"

namespace tessaphon::engine {

class Engine;

using MixOutcome = std::expected<Json, CommandError>;

// `track` first, then the members of every active mix group that holds it and links
// `attribute`, group by group in session order; each id once.
std::vector<std::uint64_t> tracks_linked_by_group(std::span<const tssn::Group> groups, std::uint64_t track,
                                                  std::string_view attribute);

MixOutcome mix_volume_command(Engine& engine, const Json& params);
MixOutcome mix_pan_command(Engine& engine, const Json& params);
MixOutcome mix_mute_command(Engine& engine, const Json& params);
MixOutcome mix_solo_command(Engine& engine, const Json& params);
MixOutcome mix_solo_safe_command(Engine& engine, const Json& params);
MixOutcome mix_clear_solos_command(Engine& engine, const Json& params);
MixOutcome mix_clear_mutes_command(Engine& engine, const Json& params);
// Arming and monitoring are live states: they move the revision but never mark the session
// modified.
MixOutcome mix_record_arm_command(Engine& engine, const Json& params);
MixOutcome mix_input_monitor_command(Engine& engine, const Json& params);
MixOutcome mix_phase_invert_command(Engine& engine, const Json& params);
MixOutcome mix_trim_command(Engine& engine, const Json& params);
MixOutcome mix_automation_mode_command(Engine& engine, const Json& params);
MixOutcome mix_new_bus_command(Engine& engine, const Json& params);

}  // namespace tessaphon::engine

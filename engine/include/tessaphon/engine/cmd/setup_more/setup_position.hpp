#pragma once
// The playback-engine request, the record folders, the timecode and feet+frames readings at the
// insertion point and the incoming-timecode and video offsets. The engine only records the
// requests: opening a device happens in the desktop app.
#include <string_view>

#include "tessaphon/engine/cmd/setup_more/setup_more_commands.hpp"

namespace tessaphon::engine {

// `setup.hardware` and `setup.playback_engine`: only the latter applies "delay_compensation".
SetupOutcome setup_engine_request_command(Engine& engine, const Json& params, std::string_view command);
SetupOutcome setup_disk_allocation_command(Engine& engine, const Json& params);
SetupOutcome setup_current_timecode_command(Engine& engine, const Json& params);
SetupOutcome setup_current_feet_frames_command(Engine& engine, const Json& params);
// An offset in whole samples kept under `key`, set from "frames" and then "samples".
SetupOutcome setup_sample_offset_command(Engine& engine, const Json& params, std::string_view key);

}  // namespace tessaphon::engine

#pragma once
// A report of the audio clips that would play silently or wrongly, found by comparing the session
// document with the audio it has loaded. No file is opened and no signal is analysed.
#include <expected>

#include "tessaphon/engine/core/command_error.hpp"
#include "tessaphon/engine/core/json_value.hpp"
#include "tessaphon/tssn/session.hpp"

namespace tessaphon::engine {

class Engine;

// Every audio clip of every playlist, inactive ones too, in track, playlist and clip order.
Json audio_health_report(const tssn::Session& session);

std::expected<Json, CommandError> session_audio_health_command(Engine& engine, const Json& args);

}  // namespace tessaphon::engine

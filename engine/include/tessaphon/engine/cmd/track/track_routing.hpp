#pragma once
// Where tracks take their signal from and send it to, and how many channels they carry. The
// input and output commands share one handler and refuse under the name `track.route`.
#include "tessaphon/engine/cmd/track/track_commands.hpp"
#include "tessaphon/tssn/session.hpp"

namespace tessaphon::engine {

// The route a text names: "", "none", "no input", "no output" give none; "main", "master",
// "out 1-2" the main mix (ASCII letters in any case); then a bus of that name (any case); then,
// with `create_bus`, a new bus of that name unless the text begins with "in " (any case) or
// "MIDI:"; otherwise the hardware port or MIDI input the text names. A new bus takes
// `bus_format`.
std::expected<tssn::OutputTarget, std::string> route_from_text(tssn::Session& session, std::string_view text,
                                                               bool create_bus, tssn::ChannelFormat bus_format);

TrackOutcome track_input_command(Engine& engine, const Json& params);
TrackOutcome track_output_command(Engine& engine, const Json& params);
TrackOutcome track_change_width_command(Engine& engine, const Json& params);

}  // namespace tessaphon::engine

#pragma once
// The hardware input an audio track records from until the user picks another.
#include <cstdint>
#include <string>
#include <string_view>

#include "tessaphon/tssn/session.hpp"

namespace tessaphon::engine {

// In a session's edit flags once every audio track has been given its default input: from then
// on an input of none means "no input" and stays so.
inline constexpr std::string_view kNoneIsNoInput = "io.none_is_no_input";

// How many inputs a track of `format` records: the layout's channel count, and for ambisonics
// (k + 1)^2 with the order k taken within 1 ... 7.
std::uint32_t input_channel_count(tssn::ChannelFormat format);

// "In 1" for one channel, otherwise "In 1-" and the channel count.
std::string default_input_name(tssn::ChannelFormat format);

// Gives the track `track_id` its default input when it is an audio track without input; any
// other track, and an id that names none, is left alone. Returns `track_id`.
std::uint64_t assign_default_input(tssn::Session& session, std::uint64_t track_id);

// Once per session: every audio track without input gets its default, then the session is marked
// with `kNoneIsNoInput`. A session that carries the mark is left as it is.
void apply_default_inputs(tssn::Session& session);

}  // namespace tessaphon::engine

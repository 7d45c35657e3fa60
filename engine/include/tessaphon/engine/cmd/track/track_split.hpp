#pragma once
// Splitting multichannel audio tracks into mono tracks, one per channel, with their audio copied
// channel by channel; and the click track.
#include <cstdint>

#include "tessaphon/engine/cmd/track/track_commands.hpp"

namespace tessaphon::engine {

// The most sample frames one split may copy.
inline constexpr std::uint64_t kSplitFrameLimit = std::uint64_t{1} << 30;

// {"tracks": [ids of the new mono tracks]}.
TrackOutcome track_split_into_mono_command(Engine& engine, const Json& params);
// A mono Aux track "Click" commented "click", with the click switched on; {"track": id}.
TrackOutcome track_create_click_command(Engine& engine, const Json& params);

}  // namespace tessaphon::engine

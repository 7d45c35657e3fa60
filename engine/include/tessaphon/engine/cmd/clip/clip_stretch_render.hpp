#pragma once
// Rendering the audio a clip plays, stretched in time with its pitch kept, into a new source.
#include <cstdint>
#include <expected>
#include <optional>
#include <string_view>

#include "tessaphon/engine/core/command_error.hpp"
#include "tessaphon/tssn/session.hpp"

namespace tessaphon::engine {

// The source frames the clip plays, at its varispeed factor, stretched to exactly `target` frames
// (at most an hour and at most 2^28 frames; a ratio of 0.1..10; at most 2^29 samples over all
// channels read or written) and added to `session` as "{clip}-TCE". Gives the new source, or none
// when the clip plays no audio held in memory. Refusals are bad parameters of `command`.
std::expected<std::optional<std::uint64_t>, CommandError> render_stretched_clip(tssn::Session& session,
                                                                                std::string_view command,
                                                                                const tssn::Clip& clip,
                                                                                std::int64_t target);

}  // namespace tessaphon::engine

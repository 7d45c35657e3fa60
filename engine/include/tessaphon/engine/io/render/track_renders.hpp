#pragma once
// Operations that replace part of the session with freshly rendered audio: a range of a track
// merged into one clip, a track printed through its processing onto a new track, and one clip
// rendered into a source of its own. Each renders off the audio thread from the open session,
// adds the result as a new source and only then takes the writable session, so a refusal before
// or during the render changes nothing, not even the revision.
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "tessaphon/engine/core/command_error.hpp"
#include "tessaphon/engine/io/audio_sources.hpp"

namespace tessaphon::engine {

class Engine;

// Renders what the audio track `track` plays over [start, end) (start raised to 0) into a source
// "{track}_consolidated" and puts one clip of it in place of the range. Gives false, changing
// nothing, for a missing track, a track of any other kind (its clips stay as they are) and an
// empty range. Refusals are errors of `command`.
std::expected<bool, CommandError> consolidate_range(Engine& engine, std::string_view command,
                                                    std::uint64_t track, std::int64_t start,
                                                    std::int64_t end);

// Prints an Audio, Aux, Instrument or Folder track through its processing, from 0 to two seconds
// past its last clip, onto a new Audio track "{track}.cm" right after it, which takes over its
// fader, output and sends; the committed track is hidden and made inactive. Gives the new track's
// id, or none when there is nothing to commit.
std::expected<std::optional<std::uint64_t>, CommandError> commit_track(Engine& engine, std::uint64_t track);

// Renders the audio clip `clip` with its gain and envelope but without its fades into a source
// "{clip}_gain", points the clip at it and resets the gain, envelope and stretch; the clip keeps
// its place, length and fades. Gives false for a missing clip and for a clip that is not audio.
std::expected<bool, CommandError> render_clip_in_place(Engine& engine, std::string_view command,
                                                       std::uint64_t clip);

// The sentence for audio whose rate cannot be brought to the session's: the too-low-rate text,
// or `fallback` for every other refusal.
std::string describe_conform_failure(const ConformRefusal& refusal, std::string_view fallback);

}  // namespace tessaphon::engine

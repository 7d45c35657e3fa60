#pragma once
// Reading a time range of a track as clip copies: the material of copy, cut, duplicate, repeat
// and the playlist commands.
#include <cstdint>
#include <vector>

#include "tessaphon/tssn/session.hpp"

namespace tessaphon::engine {

// Copies of the parts of the track's active-playlist clips (locked ones too) that lie in
// [start, end), in playlist order, starts made relative to `start`. A copy cut at the range start
// loses its fade-in, one cut at the range end its fade-out; the ids stay those of the originals.
// The session is not changed.
std::vector<tssn::Clip> copy_track_range(const tssn::Session& session, std::uint64_t track, std::int64_t start,
                                         std::int64_t end);
// The same over any playlist of the session (MIDI copies read its tempo map and sample rate).
std::vector<tssn::Clip> copy_playlist_range(const tssn::Session& session, const tssn::Playlist& playlist,
                                            std::int64_t start, std::int64_t end);

}  // namespace tessaphon::engine

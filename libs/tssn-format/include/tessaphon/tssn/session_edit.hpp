#pragma once
#include <array>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "tessaphon/tssn/session.hpp"

namespace tessaphon::tssn {

// Adding and finding things in a session. Adding takes identifiers with `allocate_id`, and so
// refuses only when the session's identifier space is exhausted; the finds give the session's
// own records.

// Adds a track of `kind` named `name` (or the kind's default name), made unique, with its
// colour: a Master track at the very end, every other track in front of the first Master.
// Gives the new track's id, or the refusal of `allocate_id`.
std::expected<std::uint64_t, std::string> add_track(Session& session, TrackKind kind,
                                                    ChannelFormat format,
                                                    std::optional<std::string> name = std::nullopt);

// The name a new track of `kind` gets when none is asked for: "Audio", "Aux", "Master", "MIDI",
// "Inst", "VCA", "Folder", "Video".
std::string_view default_track_name(TrackKind kind);

// `desired` when no track has that name and it is not a reserved kind word ("Audio", "Aux",
// "MIDI", "Inst", "VCA", "Folder", "Master"); otherwise `desired`, a space and the smallest
// number from 1 that no track "<desired> <n>" uses.
std::string unique_track_name(const Session& session, std::string_view desired);

// The 16 track colours: new tracks, new groups and the colour commands take theirs from here.
inline constexpr std::array<Rgb, 16> kTrackPalette = {{
    {86, 132, 214}, {94, 170, 214}, {80, 190, 168},  {104, 186, 98}, {168, 196, 76}, {222, 196, 72},
    {230, 152, 62}, {222, 104, 72}, {214, 82, 110},  {196, 86, 168}, {150, 98, 206}, {110, 104, 214},
    {130, 150, 170}, {178, 140, 110}, {120, 170, 140}, {190, 120, 150},
}};

// The palette colour for the next track: the count of non-Master tracks, modulo 16.
Rgb next_track_color(const Session& session);

// The bus named `name` (ASCII letters in any case), or a new one of `format`.
std::expected<std::uint64_t, std::string> ensure_bus(Session& session, std::string_view name,
                                                     ChannelFormat format);
Bus* find_bus_by_name(Session& session, std::string_view name);

// Appends a memory location numbered one past the highest number in use, with an end no earlier
// than its start, and keeps the list in start order (after locations at the same start).
std::expected<std::uint64_t, std::string> add_memory_location(Session& session, std::string name,
                                                              LocationKind kind, std::int64_t start,
                                                              std::int64_t end);

// The track `id`, or none. The mutable form makes that track the list's own copy.
const Track* find_track(const TrackList& tracks, std::uint64_t id);
Track* find_track(TrackList& tracks, std::uint64_t id);

// The first track named exactly `name`, else the first whose name matches with ASCII letters in
// any case.
Track* find_track_by_name(Session& session, std::string_view name);

// The clip `id` in the active playlist of some track.
Clip* find_active_clip(Session& session, std::uint64_t id);

// The latest clip end over the tracks' active playlists; 0 without clips.
std::int64_t session_content_end(const Session& session);

// Drops the automatic naming rules that no clip of any playlist refers to.
void prune_auto_names(Session& session);

}  // namespace tessaphon::tssn

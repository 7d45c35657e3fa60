#pragma once
#include <cstdint>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tessaphon/tssn/location.hpp"
#include "tessaphon/tssn/routing.hpp"
#include "tessaphon/tssn/source.hpp"
#include "tessaphon/tssn/track.hpp"

namespace tessaphon::tssn {

// The record of a new track with every default; a MIDI track is always mono.
Track new_track(std::uint64_t id, std::string name, TrackKind kind, ChannelFormat format,
                Rgb color);

// The numbers n of track names "<prefix>n" written in plain decimal (no sign, no leading zeros).
std::set<std::uint64_t> used_name_numbers(const TrackList& tracks, std::string_view prefix);

// The clips the user can see: of tracks that are not hidden and not inside a closed folder, the
// clips of the active playlist, in order, without the excluded ids.
std::vector<const Clip*> visible_clips_except(const TrackList& tracks,
                                              const std::set<std::uint64_t>& excluded);

// The lists of a session that hold identified objects.
struct IdentifiedLists {
  const TrackList* tracks = nullptr;
  std::span<const Source> sources = {};
  std::span<const VideoSource> videos = {};
  std::span<const Bus> busses = {};
  std::span<const MemoryLocation> markers = {};
  std::span<const Group> groups = {};
};

// The largest id of tracks, clips of every playlist, sources, videos, buses, memory locations and
// groups; nothing when there is none.
std::optional<std::uint64_t> largest_id(const IdentifiedLists& session);

}  // namespace tessaphon::tssn

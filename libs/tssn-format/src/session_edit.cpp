#include "tessaphon/tssn/session_edit.hpp"

#include <algorithm>
#include <limits>
#include <set>

#include "tessaphon/base/numeric.hpp"
#include "tessaphon/base/utf8.hpp"
#include "tessaphon/tssn/list_order.hpp"
#include "tessaphon/tssn/track_creation.hpp"

namespace tessaphon::tssn {
namespace {

constexpr std::string_view kDefaultNames[] = {"Audio", "Aux", "Master", "MIDI",
                                              "Inst",  "VCA", "Folder", "Video"};
constexpr std::string_view kReservedNames[] = {"Audio", "Aux",    "MIDI",  "Inst",
                                               "VCA",   "Folder", "Master"};

constexpr Rgb kMasterGrey = {0x8C, 0x8C, 0x8C};

bool same_ignoring_ascii_case(std::string_view a, std::string_view b) {
  return a.size() == b.size() && base::ascii_lower(a) == base::ascii_lower(b);
}

}  // namespace

std::string_view default_track_name(TrackKind kind) {
  return kDefaultNames[static_cast<std::size_t>(kind)];
}

std::expected<std::uint64_t, std::string> add_track(Session& session, TrackKind kind,
                                                    ChannelFormat format,
                                                    std::optional<std::string> wanted) {
  const auto id = allocate_id(session);
  if (!id) return id;
  std::string track_name =
      unique_track_name(session, wanted ? std::string_view(*wanted) : default_track_name(kind));
  auto& tracks = session.tracks;
  if (kind == TrackKind::Master) {
    Track track = new_track(*id, std::move(track_name), kind, format, kMasterGrey);
    track.mixer.input = OutputTarget::main();
    track.mixer.output = OutputTarget::main();
    tracks.push_back(std::move(track));
    return id;
  }
  const Rgb color = next_track_color(session);
  const auto& read = std::as_const(tracks);
  const auto place = std::find_if(read.begin(), read.end(),
                                  [](const Track& t) { return t.kind == TrackKind::Master; });
  tracks.insert(place, new_track(*id, std::move(track_name), kind, format, color));
  return id;
}

std::string unique_track_name(const Session& session, std::string_view desired) {
  const bool taken = std::any_of(session.tracks.begin(), session.tracks.end(),
                                 [&](const Track& t) { return t.name == desired; });
  const bool reserved = std::find(std::begin(kReservedNames), std::end(kReservedNames), desired) !=
                        std::end(kReservedNames);
  if (!desired.empty() && !taken && !reserved) return std::string(desired);
  const std::string prefix = std::string(desired) + " ";
  const std::set<std::uint64_t> used = used_name_numbers(session.tracks, prefix);
  std::uint64_t n = 1;
  for (auto it = used.lower_bound(1); it != used.end() && *it == n; ++it) ++n;
  return prefix + std::to_string(n);
}

Rgb next_track_color(const Session& session) {
  const auto count = std::count_if(session.tracks.begin(), session.tracks.end(),
                                   [](const Track& t) { return t.kind != TrackKind::Master; });
  return kTrackPalette[static_cast<std::size_t>(count) % kTrackPalette.size()];
}

std::expected<std::uint64_t, std::string> ensure_bus(Session& session, std::string_view name,
                                                     ChannelFormat format) {
  if (const Bus* bus = find_bus_by_name(session, name)) return bus->id;
  const auto id = allocate_id(session);
  if (!id) return id;
  session.busses.push_back(Bus{*id, std::string(name), format});
  return id;
}

Bus* find_bus_by_name(Session& session, std::string_view name) {
  for (Bus& b : session.busses) {
    if (same_ignoring_ascii_case(b.name, name)) return &b;
  }
  return nullptr;
}

std::expected<std::uint64_t, std::string> add_memory_location(Session& session, std::string name,
                                                              LocationKind kind, std::int64_t start,
                                                              std::int64_t end) {
  const auto id = allocate_id(session);
  if (!id) return id;
  std::uint32_t number = 1;
  if (!session.markers.empty()) {
    const auto highest = std::max_element(
        session.markers.begin(), session.markers.end(),
        [](const MemoryLocation& a, const MemoryLocation& b) { return a.number < b.number; });
    number = highest->number == std::numeric_limits<std::uint32_t>::max() ? highest->number
                                                                          : highest->number + 1;
  }
  MemoryLocation location;
  location.id = *id;
  location.number = number;
  location.name = std::move(name);
  location.kind = kind;
  location.start = start;
  location.end = std::max(end, start);
  location.ruler = 1;
  session.markers.push_back(std::move(location));
  sort_memory_locations(session.markers);
  return id;
}

const Track* find_track(const TrackList& tracks, std::uint64_t id) {
  return tracks.find_if([id](const Track& t) { return t.id == id; });
}

Track* find_track(TrackList& tracks, std::uint64_t id) {
  return tracks.find_if([id](const Track& t) { return t.id == id; });
}

Track* find_track_by_name(Session& session, std::string_view name) {
  if (Track* exact = session.tracks.find_if([&](const Track& t) { return t.name == name; }))
    return exact;
  return session.tracks.find_if(
      [&](const Track& t) { return same_ignoring_ascii_case(t.name, name); });
}

Clip* find_active_clip(Session& session, std::uint64_t id) {
  // Found by reading, so that only the track and the clip list that hold it are made private.
  const auto& tracks = std::as_const(session.tracks);
  for (std::size_t t = 0; t < tracks.size(); ++t) {
    const Track& track = tracks[t];
    if (track.active_playlist >= track.playlists.size()) continue;
    const auto& clips = track.playlists[track.active_playlist].clips;
    for (std::size_t c = 0; c < clips.size(); ++c) {
      if (clips[c].id == id) return &session.tracks[t].playlists[track.active_playlist].clips[c];
    }
  }
  return nullptr;
}

std::int64_t session_content_end(const Session& session) {
  std::optional<std::int64_t> end;
  for (const Track& t : session.tracks) {
    if (t.active_playlist >= t.playlists.size()) continue;
    // A track's own end is 0 without clips, but may lie before 0 when all its clips do.
    const auto& clips = t.playlists[t.active_playlist].clips;
    std::int64_t track_end = clips.empty() ? 0 : std::numeric_limits<std::int64_t>::min();
    for (const Clip& c : clips)
      track_end = std::max(track_end, base::saturating_add(c.start, c.length));
    end = end ? std::max(*end, track_end) : track_end;
  }
  return end.value_or(0);
}

void prune_auto_names(Session& session) {
  std::set<std::uint64_t> used;
  for (const Track& t : session.tracks) {
    for (const Playlist& p : t.playlists) {
      for (const Clip& c : p.clips) {
        if (c.auto_name) used.insert(*c.auto_name);
      }
    }
  }
  std::erase_if(session.auto_names, [&](const auto& entry) { return !used.contains(entry.first); });
}

}  // namespace tessaphon::tssn

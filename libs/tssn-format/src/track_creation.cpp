#include "tessaphon/tssn/track_creation.hpp"

#include <algorithm>
#include <charconv>
#include <unordered_map>

namespace tessaphon::tssn {

Track new_track(std::uint64_t id, std::string name, TrackKind kind, ChannelFormat format,
                Rgb color) {
  Track t;
  t.id = id;
  t.kind = kind;
  t.format = kind == TrackKind::Midi ? ChannelFormat{ChannelVariant::Mono} : format;
  t.color = color;
  t.height = TrackHeight{TrackHeight::Kind::Medium, 0};
  t.playlists.push_back(Playlist{name, {}});
  t.name = std::move(name);
  t.active_playlist = 0;
  t.mixer = new_mixer(t.format);
  switch (kind) {
    case TrackKind::Audio:
    case TrackKind::Video:
      t.view = "waveform";
      break;
    case TrackKind::Midi:
    case TrackKind::Instrument:
      t.view = "notes";
      break;
    default:
      t.view = "volume";
      break;
  }
  t.folder_open = true;
  t.ticks_timebase = kind == TrackKind::Midi || kind == TrackKind::Instrument;
  return t;
}

std::set<std::uint64_t> used_name_numbers(const TrackList& tracks, std::string_view prefix) {
  std::set<std::uint64_t> numbers;
  for (const Track& t : tracks) {
    const std::string_view name = t.name;
    if (name.size() <= prefix.size() || !name.starts_with(prefix)) continue;
    const std::string_view rest = name.substr(prefix.size());
    if (rest[0] < '0' || rest[0] > '9' || (rest[0] == '0' && rest.size() > 1)) continue;
    std::uint64_t n = 0;
    const auto r = std::from_chars(rest.data(), rest.data() + rest.size(), n);
    if (r.ec == std::errc() && r.ptr == rest.data() + rest.size()) numbers.insert(n);
  }
  return numbers;
}

std::vector<const Clip*> visible_clips_except(const TrackList& tracks,
                                              const std::set<std::uint64_t>& excluded) {
  std::unordered_map<std::uint64_t, const Track*> by_id;
  for (const Track& t : tracks) by_id.emplace(t.id, &t);
  std::vector<const Clip*> clips;
  for (const Track& t : tracks) {
    if (t.hidden) continue;
    bool visible = true;
    std::optional<std::uint64_t> folder = t.folder;
    // A chain of 64 folders ends the walk as hidden, which also ends any loop in the chain.
    for (int steps = 0; folder && visible; ++steps) {
      const auto found = by_id.find(*folder);
      if (found == by_id.end()) break;
      if (steps == 63 || !found->second->folder_open) visible = false;
      folder = found->second->folder;
    }
    if (!visible || t.active_playlist >= t.playlists.size()) continue;
    for (const Clip& c : t.playlists[t.active_playlist].clips) {
      if (!excluded.contains(c.id)) clips.push_back(&c);
    }
  }
  return clips;
}

std::optional<std::uint64_t> largest_id(const IdentifiedLists& s) {
  std::optional<std::uint64_t> most;
  auto see = [&](std::uint64_t id) { most = most ? std::max(*most, id) : id; };
  if (s.tracks) {
    for (const Track& t : *s.tracks) {
      see(t.id);
      for (const Playlist& p : t.playlists) {
        for (const Clip& c : p.clips) see(c.id);
      }
    }
  }
  for (const auto& x : s.sources) see(x.id);
  for (const auto& x : s.videos) see(x.id);
  for (const auto& x : s.busses) see(x.id);
  for (const auto& x : s.markers) see(x.id);
  for (const auto& x : s.groups) see(x.id);
  return most;
}

}  // namespace tessaphon::tssn

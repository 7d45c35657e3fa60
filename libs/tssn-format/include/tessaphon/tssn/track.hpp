#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tessaphon/tssn/automation.hpp"
#include "tessaphon/tssn/channel_format.hpp"
#include "tessaphon/tssn/clip.hpp"
#include "tessaphon/tssn/mixer.hpp"
#include "tessaphon/tssn/shared_lists.hpp"

namespace tessaphon::tssn {

enum class TrackKind : std::uint8_t { Audio, Aux, Master, Midi, Instrument, Vca, Folder, Video };
std::string_view to_text(TrackKind kind);
// "Audio Track", "VCA Master" ...
std::string_view track_kind_label(TrackKind kind);
// "audio", "vca" ...
std::string_view track_kind_short_name(TrackKind kind);
// A short name or a label, ASCII letters in any case; nothing is trimmed.
std::optional<TrackKind> parse_track_kind(std::string_view text);

// The height of a track in the Edit window; Custom and Fit carry a height in points.
struct TrackHeight {
  enum class Kind : std::uint8_t { Custom, Micro, Mini, Small, Medium, Large, Jumbo, Extreme, Fit };
  Kind kind = Kind::Medium;
  std::uint16_t points = 0;  // Custom and Fit only
  // The height in points: the payload, or the preset's height.
  std::uint16_t height() const;
  friend bool operator==(const TrackHeight& a, const TrackHeight& b) {
    const bool carries = a.kind == Kind::Custom || a.kind == Kind::Fit;
    return a.kind == b.kind && (!carries || a.points == b.points);
  }
};
// "micro" ... "extreme" in any letter case; "custom" and "fit" give nothing.
std::optional<TrackHeight> parse_height_preset(std::string_view text);

// A playlist's clips, shared by copies of the playlist until one of them changes its clips.
using ClipList = SharedVector<Clip>;

struct Playlist {
  std::string name;
  ClipList clips;  // in start order, then id
  friend bool operator==(const Playlist&, const Playlist&) = default;
};

// The session's room-tone reference: a span of a source.
struct RoomTone {
  std::uint64_t source = 0;
  std::int64_t offset = 0;
  std::int64_t length = 0;
  float gain_db = 0.0f;
  friend bool operator==(const RoomTone&, const RoomTone&) = default;
};

struct Range {
  std::int64_t start = 0;
  std::int64_t end = 0;
  friend bool operator==(const Range&, const Range&) = default;
};

// The defaults are those a read track takes for absent keys.
struct Track {
  std::uint64_t id = 0;
  std::string name;
  TrackKind kind = TrackKind::Audio;
  ChannelFormat format;
  Rgb color{};
  TrackHeight height;
  std::vector<Playlist> playlists;
  std::uint64_t active_playlist = 0;
  Mixer mixer;
  std::vector<AutomationLane> automation;
  std::string view;
  bool hidden = false;
  bool inactive = false;
  bool frozen = false;
  std::string comments;
  std::optional<std::uint64_t> folder;
  bool folder_open = true;
  std::optional<Insert> instrument;
  bool ticks_timebase = false;
  std::optional<std::string> elastic;
  bool pinned = false;
  friend bool operator==(const Track&, const Track&) = default;
};

// The session's tracks, each shared by copies of the list until one of them changes that track.
using TrackList = SharedItems<Track>;

AutomationLane* find_automation_lane(Track& track, const AutoParam& param);
const AutomationLane* find_automation_lane(const Track& track, const AutoParam& param);
// The lane of `param`, appended (enabled, without points) when the track has none.
AutomationLane& lane_get_or_insert(Track& track, const AutoParam& param);

void write_json(JsonWriter& out, TrackKind kind);
bool read_json(JsonReader& in, TrackKind& kind);
void write_json(JsonWriter& out, const TrackHeight& height);
bool read_json(JsonReader& in, TrackHeight& height);
void write_json(JsonWriter& out, const Playlist& playlist);
bool read_json(JsonReader& in, Playlist& playlist);
void write_json(JsonWriter& out, const RoomTone& tone);
bool read_json(JsonReader& in, RoomTone& tone);
void write_json(JsonWriter& out, const Range& range);
bool read_json(JsonReader& in, Range& range);
void write_json(JsonWriter& out, const Track& track);
bool read_json(JsonReader& in, Track& track);
// The session's track list.
void write_json(JsonWriter& out, const TrackList& tracks);
bool read_json(JsonReader& in, TrackList& tracks);

}  // namespace tessaphon::tssn

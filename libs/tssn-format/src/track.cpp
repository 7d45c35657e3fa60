#include "tessaphon/tssn/track.hpp"

#include <algorithm>

#include "tessaphon/base/utf8.hpp"
#include "tessaphon/tssn/json_reader.hpp"
#include "tessaphon/tssn/json_writer.hpp"

namespace tessaphon::tssn {
namespace {

constexpr std::string_view kKindNames[] = {"Audio",      "Aux", "Master", "Midi",
                                           "Instrument", "Vca", "Folder", "Video"};
constexpr std::string_view kKindLabels[] = {
    "Audio Track",      "Aux Input",  "Master Fader",         "MIDI Track",
    "Instrument Track", "VCA Master", "Routing Folder Track", "Video Track"};
constexpr std::string_view kKindShort[] = {"audio",      "aux", "master", "midi",
                                           "instrument", "vca", "folder", "video"};

constexpr std::string_view kHeightNames[] = {"Custom", "Micro", "Mini",    "Small", "Medium",
                                             "Large",  "Jumbo", "Extreme", "Fit"};
constexpr std::uint16_t kPresetHeights[] = {0, 16, 24, 46, 88, 132, 220, 440, 0};

using Rule = JsonReader::FieldRule;

bool read_u64_opt(JsonReader& r, std::optional<std::uint64_t>& v) {
  return r.read_optional(v, [](JsonReader& rr, std::uint64_t& n) { return rr.read_u64(n); });
}

constexpr JsonReader::Field<Playlist> kPlaylistFields[] = {
    {"name", Rule::Required, [](JsonReader& r, Playlist& p) { return r.read_string(p.name); }},
    {"clips", Rule::Required,
     [](JsonReader& r, Playlist& p) {
       return r.read_list(p.clips, [](JsonReader& rr, Clip& c) { return read_json(rr, c); });
     }},
};
constexpr JsonReader::Record<Playlist> kPlaylist{
    "struct Playlist", "struct Playlist with 2 elements", kPlaylistFields};

constexpr JsonReader::Field<RoomTone> kToneFields[] = {
    {"source", Rule::Required, [](JsonReader& r, RoomTone& t) { return r.read_u64(t.source); }},
    {"offset", Rule::Required, [](JsonReader& r, RoomTone& t) { return r.read_i64(t.offset); }},
    {"length", Rule::Required, [](JsonReader& r, RoomTone& t) { return r.read_i64(t.length); }},
    {"gain_db", Rule::Default, [](JsonReader& r, RoomTone& t) { return r.read_f32(t.gain_db); }},
};
constexpr JsonReader::Record<RoomTone> kTone{"struct RoomTone", "struct RoomTone with 4 elements",
                                             kToneFields};

constexpr JsonReader::Field<Range> kRangeFields[] = {
    {"start", Rule::Required, [](JsonReader& r, Range& g) { return r.read_i64(g.start); }},
    {"end", Rule::Required, [](JsonReader& r, Range& g) { return r.read_i64(g.end); }},
};
constexpr JsonReader::Record<Range> kRange{"struct Range", "struct Range with 2 elements",
                                           kRangeFields};

constexpr JsonReader::Field<Track> kTrackFields[] = {
    {"id", Rule::Required, [](JsonReader& r, Track& t) { return r.read_u64(t.id); }},
    {"name", Rule::Required, [](JsonReader& r, Track& t) { return r.read_string(t.name); }},
    {"kind", Rule::Required, [](JsonReader& r, Track& t) { return read_json(r, t.kind); }},
    {"format", Rule::Required, [](JsonReader& r, Track& t) { return read_json(r, t.format); }},
    {"color", Rule::Required, [](JsonReader& r, Track& t) { return read_json(r, t.color); }},
    {"height", Rule::Required, [](JsonReader& r, Track& t) { return read_json(r, t.height); }},
    {"playlists", Rule::Required,
     [](JsonReader& r, Track& t) {
       return r.read_list(t.playlists,
                          [](JsonReader& rr, Playlist& p) { return read_json(rr, p); });
     }},
    {"active_playlist", Rule::Required,
     [](JsonReader& r, Track& t) { return r.read_u64(t.active_playlist); }},
    {"mixer", Rule::Required, [](JsonReader& r, Track& t) { return read_json(r, t.mixer); }},
    {"automation", Rule::Required,
     [](JsonReader& r, Track& t) {
       return r.read_list(t.automation,
                          [](JsonReader& rr, AutomationLane& l) { return read_json(rr, l); });
     }},
    {"view", Rule::Required, [](JsonReader& r, Track& t) { return r.read_string(t.view); }},
    {"hidden", Rule::Default, [](JsonReader& r, Track& t) { return r.read_bool(t.hidden); }},
    {"inactive", Rule::Default, [](JsonReader& r, Track& t) { return r.read_bool(t.inactive); }},
    {"frozen", Rule::Default, [](JsonReader& r, Track& t) { return r.read_bool(t.frozen); }},
    {"comments", Rule::Default, [](JsonReader& r, Track& t) { return r.read_string(t.comments); }},
    {"folder", Rule::Default, [](JsonReader& r, Track& t) { return read_u64_opt(r, t.folder); }},
    {"folder_open", Rule::Default,
     [](JsonReader& r, Track& t) { return r.read_bool(t.folder_open); }},
    {"instrument", Rule::Default,
     [](JsonReader& r, Track& t) {
       return r.read_optional(t.instrument,
                              [](JsonReader& rr, Insert& i) { return read_json(rr, i); });
     }},
    {"ticks_timebase", Rule::Default,
     [](JsonReader& r, Track& t) { return r.read_bool(t.ticks_timebase); }},
    {"elastic", Rule::Default,
     [](JsonReader& r, Track& t) {
       return r.read_optional(t.elastic,
                              [](JsonReader& rr, std::string& s) { return rr.read_string(s); });
     }},
    {"pinned", Rule::Default, [](JsonReader& r, Track& t) { return r.read_bool(t.pinned); }},
};
constexpr JsonReader::Record<Track> kTrack{"struct Track", "struct Track with 21 elements",
                                           kTrackFields};

bool is_preset(TrackHeight::Kind k) {
  return k != TrackHeight::Kind::Custom && k != TrackHeight::Kind::Fit;
}

}  // namespace

std::string_view to_text(TrackKind kind) {
  return kKindNames[static_cast<std::size_t>(kind)];
}
std::string_view track_kind_label(TrackKind kind) {
  return kKindLabels[static_cast<std::size_t>(kind)];
}
std::string_view track_kind_short_name(TrackKind kind) {
  return kKindShort[static_cast<std::size_t>(kind)];
}

std::optional<TrackKind> parse_track_kind(std::string_view text) {
  const std::string folded = base::ascii_lower(text);
  for (std::size_t i = 0; i < std::size(kKindNames); ++i) {
    if (folded == kKindShort[i] || folded == base::ascii_lower(kKindLabels[i]))
      return static_cast<TrackKind>(i);
  }
  return std::nullopt;
}

std::uint16_t TrackHeight::height() const {
  return is_preset(kind) ? kPresetHeights[static_cast<std::size_t>(kind)] : points;
}

std::optional<TrackHeight> parse_height_preset(std::string_view text) {
  const std::string folded = base::ascii_lower(text);
  for (std::size_t i = 0; i < std::size(kHeightNames); ++i) {
    const auto kind = static_cast<TrackHeight::Kind>(i);
    if (is_preset(kind) && folded == base::ascii_lower(kHeightNames[i]))
      return TrackHeight{kind, 0};
  }
  return std::nullopt;
}

AutomationLane* find_automation_lane(Track& track, const AutoParam& param) {
  for (AutomationLane& lane : track.automation) {
    if (lane.param == param) return &lane;
  }
  return nullptr;
}

const AutomationLane* find_automation_lane(const Track& track, const AutoParam& param) {
  return find_automation_lane(const_cast<Track&>(track), param);
}

AutomationLane& lane_get_or_insert(Track& track, const AutoParam& param) {
  if (AutomationLane* lane = find_automation_lane(track, param)) return *lane;
  return track.automation.emplace_back(AutomationLane{param, {}, true});
}

void write_json(JsonWriter& out, TrackKind kind) {
  out.value(to_text(kind));
}

bool read_json(JsonReader& in, TrackKind& kind) {
  std::size_t index = 0;
  if (!in.read_unit_enum(kKindNames, index)) return false;
  kind = static_cast<TrackKind>(index);
  return true;
}

void write_json(JsonWriter& out, const TrackHeight& h) {
  const std::string_view name = kHeightNames[static_cast<std::size_t>(h.kind)];
  if (is_preset(h.kind)) {
    out.value(name);
    return;
  }
  out.begin_object();
  out.member_u64(name, h.points);
  out.end_object();
}

// A bare "Fit" (and a Fit holding null) falls back to the medium preset; a bare number is not a
// custom height.
bool read_json(JsonReader& in, TrackHeight& h) {
  const int c = in.peek_token();
  if (c == '"') {
    std::string name;
    if (!in.read_string(name)) return false;
    const auto found = std::find(std::begin(kHeightNames), std::end(kHeightNames), name);
    if (found == std::end(kHeightNames)) return in.fail_unknown_variant(name, kHeightNames);
    const auto kind = static_cast<TrackHeight::Kind>(found - std::begin(kHeightNames));
    if (kind == TrackHeight::Kind::Custom) return in.fail_unit_variant("a height in points");
    h = TrackHeight{kind == TrackHeight::Kind::Fit ? TrackHeight::Kind::Medium : kind, 0};
    return true;
  }
  if (c != '{') {
    if (c < 0) return in.fail_peek("EOF while parsing a value");
    return in.fail_invalid_type("a track height");
  }
  if (!in.begin_map()) return false;
  bool more = false;
  std::string_view key;
  if (!in.next_key(more, key)) return false;
  if (!more) return in.fail_short_array(0, "one variant");
  const auto found = std::find(std::begin(kHeightNames), std::end(kHeightNames), key);
  if (found == std::end(kHeightNames))
    return in.fail_unknown_variant(std::string(key), kHeightNames);
  const auto kind = static_cast<TrackHeight::Kind>(found - std::begin(kHeightNames));
  if (kind == TrackHeight::Kind::Custom) {
    h = TrackHeight{kind, 0};
    if (!in.read_u16(h.points)) return false;
  } else if (kind == TrackHeight::Kind::Fit) {
    std::optional<std::uint16_t> points;
    if (!in.read_optional(points, [](JsonReader& r, std::uint16_t& v) { return r.read_u16(v); }))
      return false;
    h = points ? TrackHeight{kind, *points} : TrackHeight{TrackHeight::Kind::Medium, 0};
  } else {
    if (!in.read_unit()) return false;
    h = TrackHeight{kind, 0};
  }
  if (!in.next_key(more, key)) return false;
  if (more) return in.fail_short_array(2, "one variant");
  return true;
}

void write_json(JsonWriter& out, const Playlist& p) {
  out.begin_object();
  out.member("name", p.name);
  out.key("clips");
  out.begin_array();
  for (const Clip& c : p.clips) write_json(out, c);
  out.end_array();
  out.end_object();
}

bool read_json(JsonReader& in, Playlist& p) {
  return in.read_record(kPlaylist, p);
}

void write_json(JsonWriter& out, const RoomTone& t) {
  out.begin_object();
  out.member_u64("source", t.source);
  out.member_i64("offset", t.offset);
  out.member_i64("length", t.length);
  out.member_f32("gain_db", t.gain_db);
  out.end_object();
}

bool read_json(JsonReader& in, RoomTone& t) {
  return in.read_record(kTone, t);
}

void write_json(JsonWriter& out, const Range& r) {
  out.begin_object();
  out.member_i64("start", r.start);
  out.member_i64("end", r.end);
  out.end_object();
}

bool read_json(JsonReader& in, Range& r) {
  return in.read_record(kRange, r);
}

void write_json(JsonWriter& out, const Track& t) {
  out.begin_object();
  out.member_u64("id", t.id);
  out.member("name", t.name);
  out.key("kind");
  write_json(out, t.kind);
  out.key("format");
  write_json(out, t.format);
  out.key("color");
  write_json(out, t.color);
  out.key("height");
  write_json(out, t.height);
  out.key("playlists");
  out.begin_array();
  for (const Playlist& p : t.playlists) write_json(out, p);
  out.end_array();
  out.member_u64("active_playlist", t.active_playlist);
  out.key("mixer");
  write_json(out, t.mixer);
  out.key("automation");
  out.begin_array();
  for (const AutomationLane& l : t.automation) write_json(out, l);
  out.end_array();
  out.member("view", t.view);
  out.member("hidden", t.hidden);
  out.member("inactive", t.inactive);
  out.member("frozen", t.frozen);
  out.member("comments", t.comments);
  out.key("folder");
  if (t.folder) {
    out.value_u64(*t.folder);
  } else {
    out.value_null();
  }
  out.member("folder_open", t.folder_open);
  out.key("instrument");
  if (t.instrument) {
    write_json(out, *t.instrument);
  } else {
    out.value_null();
  }
  out.member("ticks_timebase", t.ticks_timebase);
  out.key("elastic");
  if (t.elastic) {
    out.value(*t.elastic);
  } else {
    out.value_null();
  }
  out.member("pinned", t.pinned);
  out.end_object();
}

bool read_json(JsonReader& in, Track& t) {
  return in.read_record(kTrack, t);
}

void write_json(JsonWriter& out, const TrackList& tracks) {
  out.begin_array();
  for (const Track& t : tracks) write_json(out, t);
  out.end_array();
}

bool read_json(JsonReader& in, TrackList& tracks) {
  return in.read_list(tracks, [](JsonReader& r, Track& t) { return read_json(r, t); });
}

}  // namespace tessaphon::tssn

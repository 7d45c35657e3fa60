#include "tessaphon/tssn/session.hpp"

#include <limits>

#include "tessaphon/tssn/json_reader.hpp"
#include "tessaphon/tssn/json_writer.hpp"
#include "tessaphon/tssn/time_records.hpp"

namespace tessaphon::tssn {
namespace {

constexpr std::string_view kBitDepthNames[] = {"Int16", "Int24", "Float32"};
constexpr std::uint64_t kTopId = std::numeric_limits<std::uint64_t>::max();

template <class T>
void write_list(JsonWriter& out, std::string_view key, const std::vector<T>& list) {
  out.key(key);
  out.begin_array();
  for (const T& item : list) write_json(out, item);
  out.end_array();
}

// Keys are the decimal digits of the id, in ascending numeric order (the map's own order).
template <class T>
void write_id_map(JsonWriter& out, std::string_view key, const std::map<std::uint64_t, T>& map) {
  out.key(key);
  out.begin_object();
  for (const auto& [id, value] : map) {
    out.key(std::to_string(id));
    write_json(out, value);
  }
  out.end_object();
}

}  // namespace

std::string_view to_text(BitDepth depth) {
  return kBitDepthNames[static_cast<std::size_t>(depth)];
}

Session new_session() {
  Session s;
  s.name = "Untitled";
  s.tempo = time::default_tempo_map();
  s.outputs.push_back(OutputPath{"Out 1-2", 0, ChannelFormat{ChannelVariant::Stereo, 0}});
  s.edit = default_edit_state();
  s.edit.pre_roll = 96000;
  s.edit.post_roll = 96000;
  s.next_id = 1;
  return s;
}

std::expected<std::uint64_t, std::string> allocate_id(Session& session) {
  const std::uint64_t id = session.next_id == 0 ? 1 : session.next_id;
  if (id == kTopId) return std::unexpected(std::string(kIdSpaceExhausted));
  session.next_id = id + 1;
  return id;
}

std::optional<FoundClip> find_clip_by_id(const Session& session, std::uint64_t id) {
  for (const Track& t : session.tracks) {
    if (t.active_playlist >= t.playlists.size()) continue;
    for (const Clip& c : t.playlists[t.active_playlist].clips) {
      if (c.id == id) return FoundClip{t.id, &c};
    }
  }
  return std::nullopt;
}

void write_json(JsonWriter& out, BitDepth depth) {
  out.value(to_text(depth));
}

bool read_json(JsonReader& in, BitDepth& depth) {
  std::size_t index = 0;
  if (!in.read_unit_enum(kBitDepthNames, index)) return false;
  depth = static_cast<BitDepth>(index);
  return true;
}

void write_json(JsonWriter& out, const Session& s) {
  out.begin_object();
  out.member_u64("format_version", s.format_version);
  out.member("name", s.name);
  out.member_u64("sample_rate", s.sample_rate);
  out.key("bit_depth");
  write_json(out, s.bit_depth);
  out.key("frame_rate");
  write_json(out, s.frame_rate);
  out.member_i64("timecode_start", s.timecode_start);
  out.key("tempo");
  write_json(out, s.tempo);
  out.key("key_signatures");
  out.begin_array();
  for (const auto& [at, key] : s.key_signatures) {
    out.begin_array();
    out.value_i64(at);
    out.value(key);
    out.end_array();
  }
  out.end_array();
  out.key("tracks");
  write_json(out, s.tracks);
  write_list(out, "sources", s.sources);
  write_list(out, "videos", s.videos);
  write_list(out, "busses", s.busses);
  write_list(out, "outputs", s.outputs);
  write_list(out, "markers", s.markers);
  write_list(out, "groups", s.groups);
  write_id_map(out, "auto_names", s.auto_names);
  out.key("edit");
  write_json(out, s.edit);
  out.member_u64("next_id", s.next_id);
  out.member("comments", s.comments);
  write_id_map(out, "midi_originals", s.midi_originals);
  if (s.room_tone) {
    out.key("room_tone");
    write_json(out, *s.room_tone);
  }
  out.end_object();
}

std::expected<std::string, std::string> write_session_text(const Session& session) {
  JsonWriter out;
  write_json(out, session);
  return std::move(out).finish();
}

}  // namespace tessaphon::tssn

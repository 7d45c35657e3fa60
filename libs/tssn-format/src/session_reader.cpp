#include "tessaphon/tssn/session_reader.hpp"

#include <algorithm>
#include <limits>
#include <unordered_set>

#include "tessaphon/tssn/document.hpp"
#include "tessaphon/tssn/json_reader.hpp"
#include "tessaphon/tssn/time_records.hpp"

namespace tessaphon::tssn {
namespace {

using Rule = JsonReader::FieldRule;

constexpr std::uint64_t kTopId = std::numeric_limits<std::uint64_t>::max();

template <class T>
bool read_records(JsonReader& r, std::vector<T>& list) {
  return r.read_list(list, [](JsonReader& rr, T& item) { return read_json(rr, item); });
}

bool read_key_signature(JsonReader& r, KeySignature& key) {
  return r.read_pair(
      key.first, key.second, [](JsonReader& rr, std::int64_t& at) { return rr.read_i64(at); },
      [](JsonReader& rr, std::string& text) { return rr.read_string(text); });
}

bool read_sample_rate(JsonReader& r, Session& s) {
  if (!r.read_u32(s.sample_rate)) return false;
  if (s.sample_rate < 8000 || s.sample_rate > 768000) s.sample_rate = 48000;
  return true;
}

constexpr JsonReader::Field<Session> kFields[] = {
    {"format_version", Rule::Required,
     [](JsonReader& r, Session& s) { return r.read_u32(s.format_version); }},
    {"name", Rule::Required, [](JsonReader& r, Session& s) { return r.read_string(s.name); }},
    {"sample_rate", Rule::Required, read_sample_rate},
    {"bit_depth", Rule::Required,
     [](JsonReader& r, Session& s) { return read_json(r, s.bit_depth); }},
    {"frame_rate", Rule::Required,
     [](JsonReader& r, Session& s) { return read_json(r, s.frame_rate); }},
    {"timecode_start", Rule::Required,
     [](JsonReader& r, Session& s) { return r.read_i64(s.timecode_start); }},
    {"tempo", Rule::Required, [](JsonReader& r, Session& s) { return read_json(r, s.tempo); }},
    {"key_signatures", Rule::Default,
     [](JsonReader& r, Session& s) { return r.read_list(s.key_signatures, read_key_signature); }},
    {"tracks", Rule::Required, [](JsonReader& r, Session& s) { return read_json(r, s.tracks); }},
    {"sources", Rule::Required,
     [](JsonReader& r, Session& s) { return read_records(r, s.sources); }},
    {"videos", Rule::Default, [](JsonReader& r, Session& s) { return read_records(r, s.videos); }},
    {"busses", Rule::Required, [](JsonReader& r, Session& s) { return read_records(r, s.busses); }},
    {"outputs", Rule::Required,
     [](JsonReader& r, Session& s) { return read_records(r, s.outputs); }},
    {"markers", Rule::Required,
     [](JsonReader& r, Session& s) { return read_records(r, s.markers); }},
    {"groups", Rule::Required, [](JsonReader& r, Session& s) { return read_records(r, s.groups); }},
    {"auto_names", Rule::Default,
     [](JsonReader& r, Session& s) {
       return r.read_id_map(s.auto_names,
                            [](JsonReader& rr, AutoName& a) { return read_json(rr, a); });
     }},
    {"edit", Rule::Required, [](JsonReader& r, Session& s) { return read_json(r, s.edit); }},
    {"next_id", Rule::Required, [](JsonReader& r, Session& s) { return r.read_u64(s.next_id); }},
    {"comments", Rule::Default,
     [](JsonReader& r, Session& s) { return r.read_string(s.comments); }},
    {"midi_originals", Rule::Default,
     [](JsonReader& r, Session& s) {
       return r.read_id_map(s.midi_originals,
                            [](JsonReader& rr, midi::Sequence& q) { return read_json(rr, q); });
     }},
    {"room_tone", Rule::Default,
     [](JsonReader& r, Session& s) {
       return r.read_optional(s.room_tone,
                              [](JsonReader& rr, RoomTone& t) { return read_json(rr, t); });
     }},
};
constexpr JsonReader::Record<Session> kSession{"struct Session", "struct Session with 21 elements",
                                               kFields};
static_assert(std::size(kFields) == 21);

SessionReadError malformed(std::string message) {
  return SessionReadError{SessionReadError::Kind::Malformed, std::move(message), 0};
}

SessionReadError bad_identifiers(std::string message) {
  return SessionReadError{SessionReadError::Kind::BadIdentifiers, std::move(message), 0};
}

// The header decides whether the rest is read: nothing when the text may be read as version 0
// or 1, else the refusal.
std::optional<SessionReadError> check_head(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t\n\r");
  if (first != std::string_view::npos && text[first] == '{') {
    const auto head = read_head_from_text(text);
    if (head) {
      if (!head->format_version) return malformed("missing format_version");
      const std::uint64_t version = *head->format_version;
      if (version <= kFormatVersion) return std::nullopt;
      const auto shown = static_cast<std::uint32_t>(std::min<std::uint64_t>(version, 0xFFFFFFFF));
      return SessionReadError{SessionReadError::Kind::NewerVersion, {}, shown};
    }
    const std::string message = head.error().display();
    if (message.starts_with("duplicate field")) return malformed(message);
  }
  // Not an object with a usable version: a syntax error is reported where it is, anything that
  // is valid JSON lacks its version.
  const auto checked = check_json_text(text);
  if (!checked) return malformed(checked.error().display());
  return malformed("missing format_version");
}

// Each kind has its own identifier space; the first id seen twice within one kind refuses.
std::optional<SessionReadError> check_identifiers(const Session& s) {
  std::unordered_set<std::uint64_t> seen;
  std::optional<SessionReadError> refusal;
  auto check = [&](std::string_view kind, std::uint64_t id) {
    if (!refusal && !seen.insert(id).second) {
      refusal = bad_identifiers("duplicate " + std::string(kind) + " id " + std::to_string(id));
    }
  };
  auto kind = [&](std::string_view name, const auto& list) {
    seen.clear();
    for (const auto& item : list) check(name, item.id);
  };
  kind("track", s.tracks);
  seen.clear();
  for (const Track& t : s.tracks) {
    for (const Playlist& p : t.playlists) {
      for (const Clip& c : p.clips) check("clip", c.id);
    }
  }
  kind("source", s.sources);
  kind("video", s.videos);
  kind("bus", s.busses);
  kind("marker", s.markers);
  kind("group", s.groups);
  return refusal;
}

}  // namespace

std::string SessionReadError::display() const {
  switch (kind) {
    case Kind::Malformed:
      return "not a Tessaphon session: " + message;
    case Kind::NewerVersion:
      return "session file version " + std::to_string(version) +
             " is newer than this Tessaphon supports";
    case Kind::BadIdentifiers:
      return message;
  }
  return message;
}

bool read_json(JsonReader& in, Session& session) {
  return in.read_record(kSession, session);
}

std::expected<Session, SessionReadError> parse_session_text(std::string_view text) {
  if (auto refusal = check_head(text)) return std::unexpected(std::move(*refusal));
  auto read = from_json_text<Session>(text);
  if (!read) return std::unexpected(malformed(read.error().display()));
  Session& session = *read;
  normalize_session(session);
  if (session.next_id == kTopId)
    return std::unexpected(bad_identifiers(std::string(kIdSpaceExhausted)));
  if (auto refusal = check_identifiers(session)) return std::unexpected(std::move(*refusal));
  return std::move(session);
}

}  // namespace tessaphon::tssn

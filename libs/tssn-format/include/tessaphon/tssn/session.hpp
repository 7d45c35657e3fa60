#pragma once
#include <cstdint>
#include <expected>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tessaphon/time/frame_rate.hpp"
#include "tessaphon/time/tempo_map.hpp"
#include "tessaphon/tssn/auto_names.hpp"
#include "tessaphon/tssn/edit_state.hpp"
#include "tessaphon/tssn/location.hpp"
#include "tessaphon/tssn/routing.hpp"
#include "tessaphon/tssn/sequence.hpp"
#include "tessaphon/tssn/source.hpp"
#include "tessaphon/tssn/source_audio.hpp"
#include "tessaphon/tssn/track.hpp"

namespace tessaphon::tssn {

class JsonReader;
class JsonWriter;

// The format version this program writes; documents of a higher version are refused.
inline constexpr std::uint32_t kFormatVersion = 1;

// The refusal of every operation that would take an identifier once the counter is at its top.
inline constexpr std::string_view kIdSpaceExhausted = "the session id space is exhausted";

// The session's sample format.
enum class BitDepth : std::uint8_t { Int16, Int24, Float32 };
std::string_view to_text(BitDepth depth);

// A key change: timeline position and key text.
using KeySignature = std::pair<std::int64_t, std::string>;

// The root of the session document. Its first 21 members are the document's keys, in the order
// they are written; a member a document may leave out starts at the value a read gives it.
struct Session {
  std::uint32_t format_version = kFormatVersion;
  std::string name;
  std::uint32_t sample_rate = 48000;  // Hz; every timeline position counts samples at this rate
  BitDepth bit_depth = BitDepth::Int24;
  time::FrameRate frame_rate = time::FrameRate::Fps30;
  std::int64_t timecode_start = 0;
  time::TempoMapData tempo;
  std::vector<KeySignature> key_signatures;
  TrackList tracks;  // in the session's track order
  std::vector<Source> sources;
  std::vector<VideoSource> videos;
  std::vector<Bus> busses;
  std::vector<OutputPath> outputs;
  std::vector<MemoryLocation> markers;
  std::vector<Group> groups;
  AutoNames auto_names;
  EditState edit;
  // The one identifier counter of tracks, clips, sources, videos, buses, markers, groups and the
  // keys of `auto_names`; see `allocate_id`.
  std::uint64_t next_id = 1;
  std::string comments;
  // Stored performances of MIDI clips, by clip id.
  std::map<std::uint64_t, midi::Sequence> midi_originals;
  std::optional<RoomTone> room_tone;  // left out of the document when there is none

  // Never written or read.
  SourceAudioTable source_audio;
  std::optional<std::string> file_path;

  friend bool operator==(const Session&, const Session&) = default;
};

// The empty session "Untitled": 48000 Hz, 24-bit, 30 fps, 120 BPM in 4/4, one stereo output
// path "Out 1-2", the default edit state, and `next_id` 1.
Session new_session();

// A fresh identifier: `next_id` (1 when it is 0); the counter moves one past it. The top value
// 2^64 - 1 is never handed out: a session whose counter reached it is refused instead of giving
// an identifier that may already be in use.
std::expected<std::uint64_t, std::string> allocate_id(Session& session);

// The clip `id` in the active playlist of some track, with the id of that track.
struct FoundClip {
  std::uint64_t track = 0;
  const Clip* clip = nullptr;
};
std::optional<FoundClip> find_clip_by_id(const Session& session, std::uint64_t id);

void write_json(JsonWriter& out, BitDepth depth);
bool read_json(JsonReader& in, BitDepth& depth);
void write_json(JsonWriter& out, const Session& session);

// The session document: the indented JSON text of the root record, without a final line feed,
// or the writer's failure message.
std::expected<std::string, std::string> write_session_text(const Session& session);

}  // namespace tessaphon::tssn

#include <algorithm>
#include <cstring>
#include <string>

#include "smf_track_read.hpp"
#include "tessaphon/midi/smf.hpp"

namespace tessaphon::midi {

namespace {

std::uint32_t be32(std::span<const std::uint8_t> b, std::size_t at) {
  return (std::uint32_t{b[at]} << 24) | (std::uint32_t{b[at + 1]} << 16) | (std::uint32_t{b[at + 2]} << 8) | b[at + 3];
}

std::uint16_t be16(std::span<const std::uint8_t> b, std::size_t at) {
  return static_cast<std::uint16_t>((b[at] << 8) | b[at + 1]);
}

bool has_id(std::span<const std::uint8_t> b, std::size_t at, const char* id) {
  return b.size() >= 4 && at <= b.size() - 4 && std::memcmp(b.data() + at, id, 4) == 0;
}

SmfError error_at(SmfError::Kind kind, std::uint64_t offset) { return SmfError{kind, offset, 0, {}}; }

// The phrase a lenient read words a fault inside a track with.
const char* track_fault_phrase(const SmfError& e) {
  switch (e.kind) {
    case SmfError::Kind::InvalidData: return "holds a byte that is no event";
    case SmfError::Kind::TooManyEvents: return "holds more events than are read: the rest was left out";
    case SmfError::Kind::SysExPayloadLimit: return "exceeds the retained SysEx payload limit";
    case SmfError::Kind::SysExPacketLimit: return "exceeds the retained SysEx packet count limit";
    default: return "ends in the middle of an event";
  }
}

bool is_limit(const SmfError& e) {
  return e.kind == SmfError::Kind::TooManyEvents || e.kind == SmfError::Kind::SysExPayloadLimit ||
         e.kind == SmfError::Kind::SysExPacketLimit;
}

struct Header {
  std::uint16_t format = 1;
  TickRatio ratio;
  std::size_t chunks_start = 14;
};

std::expected<Header, SmfError> read_header(std::span<const std::uint8_t> b, std::vector<std::string>* warnings) {
  if (b.size() < 4 || !has_id(b, 0, "MThd")) return std::unexpected(SmfError{});
  if (b.size() < 8) return std::unexpected(error_at(SmfError::Kind::UnexpectedEnd, 4));
  const std::uint64_t length = be32(b, 4);
  if (length < 6) {
    return std::unexpected(SmfError{SmfError::Kind::InvalidData, 4, 0, "header chunk shorter than 6 bytes"});
  }
  Header h;
  if (length + 8 > b.size()) {
    if (!warnings) return std::unexpected(SmfError{SmfError::Kind::ChunkTooLong, 4, length, {}});
    push_warning(*warnings, "the header gives a length the file does not have");
    if (b.size() <= 13) return std::unexpected(error_at(SmfError::Kind::UnexpectedEnd, 8));
  } else {
    h.chunks_start = static_cast<std::size_t>(length + 8);
  }
  h.format = be16(b, 8);
  if (h.format > 2) {
    if (!warnings) return std::unexpected(SmfError{SmfError::Kind::Unsupported, 0, 0, "SMF format greater than 2"});
    push_warning(*warnings, "format " + std::to_string(h.format) + " is unknown: read as tracks that play together");
    h.format = 1;
  }
  if (b[12] & 0x80) {
    const int fps = -static_cast<int>(static_cast<std::int8_t>(b[12]));
    const std::uint64_t per_frame = b[13];
    if ((fps != 24 && fps != 25 && fps != 29 && fps != 30) || per_frame == 0) {
      return std::unexpected(SmfError{SmfError::Kind::InvalidData, 12, 0, "invalid SMPTE division"});
    }
    // SMPTE time is placed at 120 quarter notes a minute: 1920 ticks a second; 29 is 29.97.
    h.ratio = fps == 29 ? TickRatio{1'921'920, 30'000 * per_frame}
                        : TickRatio{1920, static_cast<std::uint64_t>(fps) * per_frame};
  } else {
    const std::uint16_t per_quarter = be16(b, 12);
    if (per_quarter == 0) {
      return std::unexpected(SmfError{SmfError::Kind::InvalidData, 12, 0, "division of 0 ticks per quarter note"});
    }
    h.ratio = TickRatio{960, per_quarter};
  }
  return h;
}

// A track carrying anything that sounds or sends; the first-track rule keeps such a track.
bool has_events(const Sequence& s) { return !s.notes.empty() || !s.ctrls.empty() || !s.sysex.empty(); }

bool has_conductor_events(const SmfFile& f) {
  return !f.tempos.empty() || !f.meters.empty() || !f.keys.empty() || !f.markers.empty();
}

}  // namespace

std::expected<SmfRead, SmfError> read_smf(std::span<const std::uint8_t> b, std::vector<std::string>* warnings) {
  const bool lenient = warnings != nullptr;
  const auto header = read_header(b, warnings);
  if (!header) return std::unexpected(header.error());

  SmfRead out;
  out.file.format = header->format;
  SmfBudget budget;
  std::uint64_t lyrics = 0;
  std::uint64_t track_number = 0;
  bool any_track = false;
  const auto warn = [&](std::string text) { push_warning(*warnings, std::move(text)); };
  const auto trailing = [&](std::size_t left) { warn(std::to_string(left) + " bytes after the last chunk were ignored"); };

  std::size_t p = header->chunks_start;
  while (p < b.size()) {
    const std::size_t left = b.size() - p;
    if (left < 8) {
      if (!lenient) return std::unexpected(error_at(SmfError::Kind::UnexpectedEnd, left < 4 ? p : p + 4));
      trailing(left);
      break;
    }
    const std::uint64_t length = be32(b, p + 4);
    const std::size_t after_head = left - 8;
    if (!lenient && length > after_head) return std::unexpected(SmfError{SmfError::Kind::ChunkTooLong, p, length, {}});

    if (!has_id(b, p, "MTrk")) {
      const bool printable = std::all_of(b.begin() + p, b.begin() + p + 4, [](std::uint8_t c) { return c >= 0x20 && c <= 0x7E; });
      if (lenient && (length > after_head || !printable)) {
        std::size_t f = p + 1;
        while (f + 4 <= b.size() && !has_id(b, f, "MTrk")) ++f;
        if (f + 4 > b.size()) {
          trailing(left);
          break;
        }
        warn(std::to_string(f - p) + " bytes that are no chunk were skipped");
        p = f;
        continue;
      }
      p += 8 + static_cast<std::size_t>(length);
      continue;
    }

    ++track_number;
    const std::string track = "track " + std::to_string(track_number);
    if (out.file.tracks.size() >= kSmfMaxTracks) {
      if (!lenient) return std::unexpected(SmfError{SmfError::Kind::TooManyTracks, 0, kSmfMaxTracks, {}});
      warn("more than " + std::to_string(kSmfMaxTracks) + " tracks: the rest was left out");
      out.truncated = true;
      break;
    }
    const bool cut_short = length > after_head;
    if (cut_short) warn(track + " is shorter than its length says");
    const std::size_t data_end = cut_short ? b.size() : p + 8 + static_cast<std::size_t>(length);

    TrackChunkRead read = read_track_chunk(b, p + 8, data_end, header->ratio, budget, out.file, lyrics);
    if (read.error) {
      if (!lenient) return std::unexpected(*read.error);
      warn(track + " " + track_fault_phrase(*read.error) + ": what came before is kept");
      if (is_limit(*read.error)) out.truncated = true;
    } else if (!read.end_of_track && lenient) {
      warn(track + " has no End of Track: what came before is kept");
    }

    std::size_t next = data_end;
    if (lenient && read.end_of_track && read.stop < data_end) {
      if (cut_short) {
        next = read.stop;
      } else if (data_end < b.size() && !has_id(b, data_end, "MTrk")) {
        warn(track + " ends before its length says");
        next = read.stop;
      }
    }
    out.end_tick = any_track ? std::max(out.end_tick, read.last_tick) : read.last_tick;
    any_track = true;
    out.file.tracks.push_back(std::move(read.track));
    out.instruments.push_back(std::move(read.instrument));
    p = next;
  }

  if (lenient && lyrics > 0) warn(std::to_string(lyrics) + " lyrics were left out");
  if (lenient && out.file.format == 2) warn("format 2: each track is a song of its own; they are read side by side");

  auto& tracks = out.file.tracks;
  if (out.file.format == 1 && !tracks.empty() && !has_events(tracks.front().sequence) &&
      (tracks.size() >= 2 || (tracks.front().name.empty() && has_conductor_events(out.file)))) {
    tracks.erase(tracks.begin());
    out.instruments.erase(out.instruments.begin());
  }
  std::ranges::stable_sort(out.file.tempos, {}, &SmfTempo::tick);
  std::ranges::stable_sort(out.file.meters, {}, &SmfMeter::tick);
  std::ranges::stable_sort(out.file.markers, {}, &SmfMarker::tick);
  std::ranges::stable_sort(out.file.keys, {}, &SmfKey::tick);
  out.end_tick = std::max<std::int64_t>(out.end_tick, 0);
  return out;
}

std::expected<SmfLenientRead, SmfError> read_smf_lenient(std::span<const std::uint8_t> bytes) {
  SmfLenientRead out;
  auto read = read_smf(bytes, &out.warnings);
  if (!read) return std::unexpected(read.error());
  out.read = std::move(*read);
  return out;
}

}  // namespace tessaphon::midi

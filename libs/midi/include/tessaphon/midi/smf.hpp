#pragma once
// Standard MIDI Files: the document a file holds, read from formats 0, 1 and 2 and written as
// format 0 or 1. Every tick is a session tick, 960 to the quarter note; the reader converts the
// file's division while reading and the writer writes at 960 so ticks go out unchanged.
#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <vector>

#include "tessaphon/midi/sequence.hpp"

namespace tessaphon::midi {

// Per-file budgets, shared by all tracks of a file, so memory stays bounded whatever it holds.
inline constexpr std::uint64_t kSmfMaxEvents = 5'000'000;
inline constexpr std::uint64_t kSmfMaxSysExBytes = 16'777'216;
inline constexpr std::uint64_t kSmfMaxSysExPackets = 262'144;
inline constexpr std::uint64_t kSmfMaxTracks = 4'096;
inline constexpr std::size_t kSmfMaxWarnings = 32;

struct SmfTrack {
  std::string name;  // the first track name event; empty without one
  Sequence sequence;
  friend bool operator==(const SmfTrack&, const SmfTrack&) = default;
};

struct SmfTempo {
  std::int64_t tick = 0;
  double bpm = 120.0;  // quarter notes per minute
  friend bool operator==(const SmfTempo&, const SmfTempo&) = default;
};

struct SmfMeter {
  std::int64_t tick = 0;
  std::uint8_t numerator = 4;
  std::uint8_t denominator = 4;  // a power of two, 1 to 128
  friend bool operator==(const SmfMeter&, const SmfMeter&) = default;
};

struct SmfMarker {
  std::int64_t tick = 0;
  std::string text;
  friend bool operator==(const SmfMarker&, const SmfMarker&) = default;
};

struct SmfKey {
  std::int64_t tick = 0;
  std::int8_t sharps = 0;  // -7 to 7; negative counts flats
  bool minor = false;
  friend bool operator==(const SmfKey&, const SmfKey&) = default;
};

// The document. The conductor events of every track are gathered in the four lists, by tick.
struct SmfFile {
  std::vector<SmfTrack> tracks;
  std::vector<SmfTempo> tempos;
  std::vector<SmfMeter> meters;
  std::vector<SmfMarker> markers;
  std::vector<SmfKey> keys;
  std::uint16_t format = 1;
  friend bool operator==(const SmfFile&, const SmfFile&) = default;
};

struct SmfRead {
  SmfFile file;
  std::vector<std::string> instruments;  // one per track: its first instrument name, or empty
  std::int64_t end_tick = 0;             // the largest last tick of any track read
  bool truncated = false;                // a limit cut content away
  friend bool operator==(const SmfRead&, const SmfRead&) = default;
};

struct SmfError {
  enum class Kind : std::uint8_t {
    NotSmf,
    UnexpectedEnd,      // offset
    VlqTooLong,         // offset
    ChunkTooLong,       // value = chunk length, offset
    InvalidData,        // offset, reason
    Unsupported,        // reason
    TooManyEvents,      // value = limit
    TooManyTracks,      // value = limit
    SysExPayloadLimit,  // value = limit in bytes
    SysExPacketLimit,   // value = limit
    WriteFailed,        // reason
  };
  Kind kind = Kind::NotSmf;
  std::uint64_t offset = 0;  // bytes from the start of the file
  std::uint64_t value = 0;
  std::string reason;
  friend bool operator==(const SmfError&, const SmfError&) = default;
};

// The sentence shown for the error.
std::string smf_error_message(const SmfError& error);

// Appends `text` while the list holds fewer than 32 warnings; later ones are dropped.
void push_warning(std::vector<std::string>& warnings, std::string text);

// Strict without a warning list: the first fault fails the read. With one the read is lenient:
// it steps over faults inside tracks and most structural faults, appending a sentence for each.
std::expected<SmfRead, SmfError> read_smf(std::span<const std::uint8_t> bytes,
                                          std::vector<std::string>* warnings = nullptr);

struct SmfLenientRead {
  SmfRead read;
  std::vector<std::string> warnings;
};

std::expected<SmfLenientRead, SmfError> read_smf_lenient(std::span<const std::uint8_t> bytes);

// A format 0 file for format 0, format 1 for any other, at 960 ticks per quarter note. Either
// the whole file or an error, never part of one.
std::expected<std::vector<std::uint8_t>, SmfError> write_smf(const SmfFile& file);

}  // namespace tessaphon::midi

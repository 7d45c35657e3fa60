#pragma once
// Builds the bytes of small Standard MIDI Files for the reader and writer tests.
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace tessaphon::midi::testing {

using Bytes = std::vector<std::uint8_t>;

inline void append(Bytes& out, const Bytes& more) { out.insert(out.end(), more.begin(), more.end()); }

inline Bytes be32(std::uint32_t v) {
  return {static_cast<std::uint8_t>(v >> 24), static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 8),
          static_cast<std::uint8_t>(v)};
}

inline Bytes text_bytes(const std::string& text) { return Bytes(text.begin(), text.end()); }

// A chunk with the given four-letter ID and data; the length is the data's unless given.
inline Bytes chunk(const std::string& id, const Bytes& data, std::int64_t length = -1) {
  Bytes out = text_bytes(id);
  append(out, be32(length < 0 ? static_cast<std::uint32_t>(data.size()) : static_cast<std::uint32_t>(length)));
  append(out, data);
  return out;
}

inline Bytes track(const Bytes& events) { return chunk("MTrk", events); }

inline const Bytes kEndOfTrack = {0x00, 0xFF, 0x2F, 0x00};

// Events followed by End of Track, in one track chunk.
inline Bytes ended_track(Bytes events) {
  append(events, kEndOfTrack);
  return track(events);
}

// A header of format `format` with the two division bytes, then the chunks.
inline Bytes smf(std::uint16_t format, std::uint8_t division_hi, std::uint8_t division_lo,
                 std::initializer_list<Bytes> chunks = {}) {
  Bytes out = {'M', 'T', 'h', 'd', 0, 0, 0, 6, static_cast<std::uint8_t>(format >> 8), static_cast<std::uint8_t>(format),
               0, static_cast<std::uint8_t>(chunks.size()), division_hi, division_lo};
  for (const Bytes& c : chunks) append(out, c);
  return out;
}

// Format 1 at 960 ticks per quarter note, so ticks read back unchanged.
inline Bytes smf960(std::initializer_list<Bytes> chunks) { return smf(1, 0x03, 0xC0, chunks); }

}  // namespace tessaphon::midi::testing

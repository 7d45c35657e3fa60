#include <string>

#include "tessaphon/midi/smf.hpp"

namespace tessaphon::midi {

std::string smf_error_message(const SmfError& e) {
  using Kind = SmfError::Kind;
  const auto n = [](std::uint64_t v) { return std::to_string(v); };
  switch (e.kind) {
    case Kind::NotSmf: return "not a Standard MIDI File (missing MThd header)";
    case Kind::UnexpectedEnd: return "unexpected end of data at byte " + n(e.offset);
    case Kind::VlqTooLong: return "variable-length quantity longer than 4 bytes at byte " + n(e.offset);
    case Kind::ChunkTooLong:
      return "chunk length " + n(e.value) + " at byte " + n(e.offset) + " exceeds the remaining data";
    case Kind::InvalidData: return "invalid MIDI data at byte " + n(e.offset) + ": " + e.reason;
    case Kind::Unsupported: return "unsupported MIDI file: " + e.reason;
    case Kind::TooManyEvents: return "too many events (limit " + n(e.value) + ")";
    case Kind::TooManyTracks: return "too many tracks (limit " + n(e.value) + ")";
    case Kind::SysExPayloadLimit: return "SysEx payload exceeds the file limit of " + n(e.value) + " bytes";
    case Kind::SysExPacketLimit: return "MIDI file has more than " + n(e.value) + " SysEx packets";
    case Kind::WriteFailed: return "cannot write MIDI file: " + e.reason;
  }
  return "unknown MIDI file error";
}

void push_warning(std::vector<std::string>& warnings, std::string text) {
  if (warnings.size() < kSmfMaxWarnings) warnings.push_back(std::move(text));
}

}  // namespace tessaphon::midi

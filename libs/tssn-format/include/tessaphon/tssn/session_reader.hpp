#pragma once
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

#include "tessaphon/tssn/session.hpp"

namespace tessaphon::tssn {

class JsonReader;

// Why a text was not opened as a session.
struct SessionReadError {
  enum class Kind : std::uint8_t {
    Malformed,       // not a session document: `message` is the reader's, with its position
    NewerVersion,    // written by a newer program: `version`
    BadIdentifiers,  // `message` alone
  };
  Kind kind = Kind::Malformed;
  std::string message;
  std::uint32_t version = 0;
  // "not a Tessaphon session: ...", "session file version N is newer than this Tessaphon
  // supports", or the identifier message.
  std::string display() const;
  friend bool operator==(const SessionReadError&, const SessionReadError&) = default;
};

// Reads a session document: its header first (a newer version is refused without reading
// further), then the root record, whose values out of range are repaired by `normalize_session`;
// identifiers must be unique per kind and the identifier space must not be exhausted.
std::expected<Session, SessionReadError> parse_session_text(std::string_view text);

// Brings a session just read into the model's ranges and orders, and drops what nothing refers
// to. Never refuses: every value is repaired.
void normalize_session(Session& session);

// The root record, as an object of its keys or an array of its 21 values. The sample rate
// outside 8000 ... 768000 reads as 48000; the tempo map's derived lists are rebuilt.
bool read_json(JsonReader& in, Session& session);

}  // namespace tessaphon::tssn

#pragma once
// The transport as the engine sees it: the state the app shell last reported, and the requests
// that commands queue for the app shell to carry out against playback.
#include <cstdint>
#include <optional>
#include <string_view>

#include "tessaphon/engine/core/json_value.hpp"

namespace tessaphon::engine {

struct TransportState {
  bool playing = false;
  bool recording = false;
  std::int64_t position = 0;  // samples
  friend bool operator==(const TransportState&, const TransportState&) = default;
};

// {"playing": bool, "position": integer, "recording": bool}.
Json transport_state_json(const TransportState& state);

// Numbered 0 to 10 in this order. AllNotesOff asks the app shell to silence every held note.
enum class TransportRequestKind : std::uint8_t {
  Reset,
  Play,
  PlayFrom,
  Stop,
  Toggle,
  Record,
  Locate,
  PlaySelection,
  Pause,
  HalfSpeed,
  AllNotesOff,
};

// "Reset", "Play", ... as the kinds are named.
std::string_view to_text(TransportRequestKind kind);
std::optional<TransportRequestKind> transport_request_kind_from_text(std::string_view text);

struct TransportRequest {
  TransportRequestKind kind = TransportRequestKind::Reset;
  std::int64_t position = 0;  // samples; read only for PlayFrom and Locate
  friend bool operator==(const TransportRequest&, const TransportRequest&) = default;
};

}  // namespace tessaphon::engine

#include "tessaphon/engine/core/transport_state.hpp"

#include <array>

#include <nlohmann/json.hpp>

namespace tessaphon::engine {

namespace {

constexpr std::array<std::string_view, 11> kKindNames = {
    "Reset", "Play", "PlayFrom", "Stop", "Toggle", "Record", "Locate", "PlaySelection", "Pause",
    "HalfSpeed", "AllNotesOff"};

}  // namespace

Json transport_state_json(const TransportState& state) {
  Json object = Json::object();
  object["playing"] = state.playing;
  object["recording"] = state.recording;
  object["position"] = state.position;
  return object;
}

std::string_view to_text(TransportRequestKind kind) {
  return kKindNames[static_cast<std::size_t>(kind)];
}

std::optional<TransportRequestKind> transport_request_kind_from_text(std::string_view text) {
  for (std::size_t i = 0; i < kKindNames.size(); ++i) {
    if (kKindNames[i] == text) return static_cast<TransportRequestKind>(i);
  }
  return std::nullopt;
}

}  // namespace tessaphon::engine

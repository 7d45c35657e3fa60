#include "tessaphon/engine/io/midi_take/pending_notes.hpp"

namespace tessaphon::engine {

void drop_pending_notes(HeldNoteTable& notes, std::int64_t time, std::uint8_t channel) {
  std::erase_if(notes, [&](const auto& entry) {
    return entry.second.start < time && (channel == kAnyChannel || entry.first.channel == channel);
  });
}

}  // namespace tessaphon::engine

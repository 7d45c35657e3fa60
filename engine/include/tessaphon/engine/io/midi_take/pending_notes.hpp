#pragma once
#include <cstdint>

#include "tessaphon/engine/io/midi_take/held_notes.hpp"

namespace tessaphon::engine {

// Every channel, for `drop_pending_notes`.
inline constexpr std::uint8_t kAnyChannel = 255;

// Removes the held notes that started before `time` on `channel` (`kAnyChannel`: on any channel).
void drop_pending_notes(HeldNoteTable& notes, std::int64_t time, std::uint8_t channel);

}  // namespace tessaphon::engine

#include "tessaphon/engine/io/midi_take/held_notes.hpp"

#include <algorithm>

#include "tessaphon/base/numeric.hpp"

namespace tessaphon::engine {

namespace {

midi::Note make_note(std::uint8_t pitch, std::uint8_t channel, std::uint8_t velocity,
                     std::uint8_t release, std::int64_t start, std::int64_t length) {
  midi::Note note;
  note.pitch = pitch;
  note.velocity = velocity;
  note.release_velocity = release;
  note.channel = channel;
  note.start = start;
  note.length = length;
  return note;
}

}  // namespace

void close_held_note(const HeldNote& held, std::uint8_t pitch, std::uint8_t channel, const NoteEnd& end,
                     const TakeLoop& loop, std::vector<midi::Note>& notes) {
  const bool wrapped = loop.loop_recording &&
                       (end.pass > held.pass || (end.stamp < held.stamp && loop.backwards_stamp_wraps));
  if (!wrapped) {
    const auto length = std::max<std::int64_t>(1, base::saturating_sub(end.position, held.start));
    notes.push_back(make_note(pitch, channel, held.velocity, end.release_velocity, held.start, length));
    return;
  }
  const auto first = std::max<std::int64_t>(1, base::saturating_sub(loop.loop_length, held.start));
  notes.push_back(make_note(pitch, channel, held.velocity, 64, held.start, first));

  const std::uint32_t passes = end.pass > held.pass ? end.pass - held.pass : 0;
  std::int64_t rest = end.position;
  if (passes > 1) {
    rest = held.start;  // the note covered the whole loop: the two parts fill it
  } else if (passes == 1 && end.stamp >= held.stamp) {
    rest = held.start;
  }
  if (rest > 0) notes.push_back(make_note(pitch, channel, held.velocity, end.release_velocity, 0, rest));
}

std::vector<HeldKey> held_notes_of_device(const HeldNoteTable& table, std::uint8_t device) {
  std::vector<HeldKey> keys;
  for (const auto& [key, note] : table) {
    if (device == kAllDevices || key.device == device) keys.push_back(key);
  }
  return keys;
}

}  // namespace tessaphon::engine

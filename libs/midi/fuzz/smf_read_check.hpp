#pragma once
// What every read of a MIDI file must hold, strict or lenient: sequences in canonical order,
// no negative tick, one instrument name per track, at most 32 warnings, and a document that the
// writer either refuses or turns into a file that reads back strictly, short of the limits.
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

#include "tessaphon/midi/smf.hpp"

namespace tessaphon::midi::fuzzing {

inline void check_read(const SmfRead& read) {
  if (read.instruments.size() != read.file.tracks.size() || read.end_tick < 0) std::abort();
  for (const SmfTrack& track : read.file.tracks) {
    Sequence sorted = track.sequence;
    sequence_sort_events(sorted);
    if (!(sorted == track.sequence)) std::abort();
    for (const Note& n : track.sequence.notes) {
      if (n.start < 0 || n.length < 1 || n.pitch > 127 || n.channel > 15) std::abort();
    }
    for (const CtrlEvent& e : track.sequence.ctrls) {
      if (e.tick < 0) std::abort();
    }
  }
  const auto bytes = write_smf(read.file);
  if (!bytes) {
    (void)smf_error_message(bytes.error());
    return;
  }
  // The file limits differ between the two sides: the writer's conductor chunk and separate
  // note-on and note-off events may take a read at the limits past them when read again.
  const auto again = read_smf(*bytes);
  if (!again && again.error().kind != SmfError::Kind::TooManyTracks &&
      again.error().kind != SmfError::Kind::TooManyEvents) {
    std::abort();
  }
}

inline void read_and_check(std::span<const std::uint8_t> bytes, bool lenient) {
  std::vector<std::string> warnings;
  const auto read = read_smf(bytes, lenient ? &warnings : nullptr);
  if (warnings.size() > kSmfMaxWarnings) std::abort();
  if (!read) {
    (void)smf_error_message(read.error());
    return;
  }
  check_read(*read);
}

}  // namespace tessaphon::midi::fuzzing

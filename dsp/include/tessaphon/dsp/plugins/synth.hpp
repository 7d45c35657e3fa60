#pragma once
// The note queues of the built-in instruments. Events carry a frame offset into the next block and
// take effect at that frame. Each queue reserves room for 512 events when it is made, so queuing
// and draining never allocate; when it is full, events that end notes push out events that start
// them, so a full queue never leaves a note hanging.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace tessaphon::dsp {

inline constexpr std::size_t kEventQueueCapacity = 512;

// The queue of the sampler and the drum synth.
struct InstrumentEvent {
  // Byte 0 the kind (kNoteOn, kNoteOff, kAllNotesOff, or a further kind), byte 1 the note,
  // byte 2 the velocity.
  std::uint64_t packed = 0;
  std::uint64_t offset = 0;  // frames into the next block

  static constexpr std::uint8_t kNoteOn = 0;
  static constexpr std::uint8_t kNoteOff = 1;
  static constexpr std::uint8_t kAllNotesOff = 2;

  std::uint8_t kind() const { return static_cast<std::uint8_t>(packed & 0xFF); }
  std::uint8_t note() const { return static_cast<std::uint8_t>((packed >> 8) & 0xFF); }
  std::uint8_t velocity() const { return static_cast<std::uint8_t>((packed >> 16) & 0xFF); }
  friend bool operator==(const InstrumentEvent&, const InstrumentEvent&) = default;
};
static_assert(sizeof(InstrumentEvent) == 16);

constexpr std::uint64_t pack_instrument_event(std::uint8_t kind, std::uint8_t note,
                                              std::uint8_t velocity) {
  return std::uint64_t{kind} | std::uint64_t{note} << 8 | std::uint64_t{velocity} << 16;
}

// A note-off, an all-notes-off, or a further kind whose second byte is 0.
bool is_release_like(const InstrumentEvent& event);

// An empty list with room for 512 events.
std::vector<InstrumentEvent> new_instrument_event_list();

// Appends while fewer than 512 are queued. On a full list a release-like event overwrites the
// newest queued event that is not release-like, or, when all are, turns the newest into an
// all-notes-off; any other event is dropped with a warning. False when the event was dropped.
bool push_instrument_event(std::vector<InstrumentEvent>& events, std::uint64_t offset,
                           std::uint64_t packed);

// The queue of the subtractive synth.
struct SynthEvent {
  enum Kind : std::uint8_t {
    kNoteOn = 0,
    kNoteOff = 1,
    kAllNotesOff = 2,
    kPedal = 3,  // data1 1 down, 0 up
    kPitchBend = 4,
    kResetControllers = 5,
  };
  std::uint8_t kind = kNoteOn;
  std::uint8_t data1 = 0;  // note, or pedal state
  std::uint8_t data2 = 0;  // velocity
  float bend_ratio = 1.0f;
  std::size_t offset = 0;
  friend bool operator==(const SynthEvent&, const SynthEvent&) = default;
};

// Note-offs, all-notes-offs and pedal releases: never lost to a full queue.
bool is_protected(const SynthEvent& event);

std::vector<SynthEvent> new_synth_event_queue();

// Appends while fewer than 512 are queued. On a full queue a protected event takes the place of
// the newest unprotected one (keeping its own offset), or, when all are protected, turns the
// newest into an all-notes-off; any other event is dropped with a warning. False when dropped.
bool push_synth_event(std::vector<SynthEvent>& queue, const SynthEvent& event);

// Audio thread. Sorts the queue by offset, keeping queue order among equal offsets, moves at most
// 512 events into `taken` and empties the queue; returns how many were taken.
template <class Event>
std::size_t take_events_rt(std::vector<Event>& queue,
                           std::array<Event, kEventQueueCapacity>& taken) {
  for (std::size_t i = 1; i < queue.size(); ++i) {
    const Event moving = queue[i];
    std::size_t j = i;
    for (; j > 0 && queue[j - 1].offset > moving.offset; --j) queue[j] = queue[j - 1];
    queue[j] = moving;
  }
  const std::size_t count = std::min(queue.size(), kEventQueueCapacity);
  std::copy_n(queue.begin(), count, taken.begin());
  queue.clear();
  return count;
}

// Audio thread. Hands the taken events due at `frame` to `apply`: those whose offset is at most
// the frame, and on the block's last frame all that remain. `next` is the first not yet applied.
template <class Event, class Apply>
void apply_due_events_rt(const std::array<Event, kEventQueueCapacity>& taken, std::size_t count,
                         std::size_t& next, std::size_t frame, std::size_t frames, Apply&& apply) {
  const bool last = frame + 1 >= frames;
  while (next < count && (last || taken[next].offset <= frame)) apply(taken[next++]);
}

// Writes the queue-full warning; stays silent on the audio thread, which must not block.
void warn_event_dropped();

}  // namespace tessaphon::dsp

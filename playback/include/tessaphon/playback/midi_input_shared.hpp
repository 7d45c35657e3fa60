#pragma once
// The record that MIDI input threads, the audio thread and the main thread share: incoming events
// queued for the audio side, events and reset markers queued back for MIDI recording, and the
// marking of sources whose held notes must be released after a loss.
#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "tessaphon/mix/midi_state.hpp"

namespace tessaphon::playback {

inline constexpr std::int64_t kMidiNever = std::numeric_limits<std::int64_t>::min();
inline constexpr std::int64_t kMidiNoLimit = std::numeric_limits<std::int64_t>::max();
inline constexpr std::uint8_t kNoMidiSource = 255;
inline constexpr std::uint32_t kAllSourcesMarker = 0xFFFF0000u;

// i << 24 | 0xFF << 16: release what source i holds; index 63 stands for every source.
constexpr std::uint32_t midi_source_marker(unsigned index) {
  return index >= 63 ? kAllSourcesMarker : (index << 24) | 0x00FF0000u;
}

// A fixed-capacity single-producer single-consumer queue of (time, word) entries.
class MidiEventQueue {
 public:
  explicit MidiEventQueue(std::size_t capacity) : times_(capacity), words_(capacity) {}
  bool full() const {
    return write_.load(std::memory_order_relaxed) - read_.load(std::memory_order_acquire) >= words_.size();
  }
  bool push(std::int64_t time, std::uint32_t word);
  struct Entry {
    std::int64_t time;
    std::uint32_t word;
    friend bool operator==(const Entry&, const Entry&) = default;
  };
  std::optional<Entry> take();
  std::size_t capacity() const { return words_.size(); }

 private:
  std::vector<std::int64_t> times_;
  std::vector<std::uint32_t> words_;
  std::atomic<std::uint64_t> write_{0};
  std::atomic<std::uint64_t> read_{0};
};

// Display names in the order they were first used; a slot, once set, keeps its name.
struct MidiSourceNames {
  std::mutex lock;
  std::array<std::optional<std::string>, 32> slots;
  // The named slots as the mix graph's port list (index = source index), published anew whenever a
  // name is added. The audio thread reads the latest one without locking; no list is changed or
  // freed while the table lives, so a reader never frees one either.
  std::atomic<const std::vector<mix::MidiInputPort>*> ports{nullptr};
  std::vector<std::unique_ptr<const std::vector<mix::MidiInputPort>>> published;  // under `lock`
};

// The latest published port list, sharing ownership of the table; none before the first name.
std::shared_ptr<const std::vector<mix::MidiInputPort>> midi_source_ports(
    const std::shared_ptr<MidiSourceNames>& names);

struct MidiInputShared {
  MidiInputShared();

  MidiEventQueue input_queue{1024};
  MidiEventQueue record_queue{16384};
  std::array<std::atomic<std::int64_t>, 64> reset_after;
  std::array<std::atomic<std::int64_t>, 64> last_dropped;
  std::chrono::steady_clock::time_point t0;
  std::shared_ptr<MidiSourceNames> source_names = std::make_shared<MidiSourceNames>();
  std::mutex lock;
  std::uint64_t pending_resets = 0;  // under `lock`
  std::atomic<std::uint64_t> connected_count{0};
  std::atomic<std::uint64_t> activity{0};
  std::atomic<std::uint64_t> reset_mask{0};
  std::atomic<std::uint64_t> input_dropped{0};
  std::atomic<std::uint64_t> stop_ack{0};
  std::atomic<std::uint64_t> stop_generation{0};
  std::atomic<std::int64_t> stop_time{kMidiNoLimit};
  std::atomic<std::int64_t> record_start{kMidiNever};
  std::atomic<std::int64_t> audio_stop_time{0};
  std::atomic<std::uint64_t> audio_generation{0};
  std::atomic<std::uint32_t> record_dropped{0};
  std::atomic<bool> record_overflow{false};
  std::atomic<bool> record_start_pending{false};

  // Microseconds since `t0`; 0 before it, saturating.
  std::int64_t now() const;
  std::int64_t time_at(std::chrono::steady_clock::time_point when) const;
};

std::shared_ptr<MidiInputShared> new_midi_input_shared();

// The index of a display name (0 to 31, given in order of first use), or 255 when all are taken.
std::uint8_t midi_source_index(MidiInputShared& shared, std::string_view name);

// What each connection hands its callback.
struct MidiConnectionData {
  std::shared_ptr<MidiInputShared> shared;
  std::shared_ptr<std::atomic<bool>> alive;
  std::uint8_t source = kNoMidiSource;
};

// One message of a connection's input thread.
void on_midi_message(MidiConnectionData& connection, std::span<const std::uint8_t> message);
// The same with the time given, for callers that already read the clock.
void on_midi_message_at(MidiConnectionData& connection, std::span<const std::uint8_t> message, std::int64_t now);

// After this returns, nothing more of the connection reaches the input queue.
void mark_midi_source_gone(MidiInputShared& shared, std::atomic<bool>& alive, std::uint8_t source);
// A connected source that vanished between refreshes; does not take `lock`.
void mark_midi_source_vanished(MidiInputShared& shared, std::uint8_t source);

// Audio thread: pushes an entry onto the record queue, preceded by an all-sources marker after a loss.
void push_record_entry(MidiInputShared& shared, std::int64_t time, std::uint32_t word);
void push_reset_markers(MidiInputShared& shared, std::int64_t time, std::uint64_t mask);

}  // namespace tessaphon::playback

#pragma once
// MIDI takes: at the end of a recording pass, the MIDI input captured during the pass becomes one
// new MIDI clip per armed MIDI or instrument track that received usable input, with one undo
// step "Record" for the pass.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "tessaphon/midi/sequence.hpp"
#include "tessaphon/tssn/session.hpp"

namespace tessaphon::engine {

class Engine;

// One captured event, in arrival order. Status 0xFE marks a loop wrap (the next pass begins),
// 0xFF lost input of the port (every port for port 0xFF).
struct CapturedMidiEvent {
  std::int64_t time = 0;  // timeline samples
  std::uint8_t port = 0;  // index into the device names
  std::uint8_t status = 0;
  std::uint8_t data1 = 0;
  std::uint8_t data2 = 0;
};

inline constexpr std::uint8_t kPassMarker = 0xFE;
inline constexpr std::uint8_t kDropMarker = 0xFF;
inline constexpr std::uint8_t kEveryPort = 0xFF;
// Only this many events of a pass are used; more count as one drop.
inline constexpr std::size_t kTakeEventLimit = std::size_t{1} << 20;

struct LoopPassInfo {
  enum class Kind : std::uint8_t { Linear, LoopConfirmed, LoopUnconfirmed };
  Kind kind = Kind::Linear;
  std::int64_t confirmed_end = 0;  // where playback ended the pass (LoopConfirmed only)
};

// What an armed track listens to: absent means any device or any channel.
struct ArmedMidiInput {
  std::uint64_t track = 0;
  std::optional<std::string> device;
  std::optional<std::uint8_t> channel;
};

struct MidiTakeRange {
  std::int64_t start = 0;
  std::int64_t end = 0;
};

struct MidiTakeOutcome {
  std::vector<std::uint64_t> clip_ids;  // clips actually placed, in track order
  std::uint64_t drops = 0;
};

// Whether the session's MIDI input filter keeps this status out of recordings; system messages
// and stray data bytes always are.
bool midi_event_filtered(const tssn::Session& session, std::uint8_t status);

// The sequence one armed track records from the captured events, ticks from the range's start.
midi::Sequence build_midi_take(const tssn::Session& session, const ArmedMidiInput& input, MidiTakeRange range,
                               const LoopPassInfo& loop, std::span<const CapturedMidiEvent> events,
                               std::span<const std::string> devices);

// Places the takes of the pass and pushes the "Record" undo step unless `suppress_undo` (the
// audio takes of the pass already pushed it) or nothing was placed.
MidiTakeOutcome commit_midi_takes(Engine& engine, MidiTakeRange range, const LoopPassInfo& loop,
                                  std::span<const CapturedMidiEvent> events, std::span<const std::string> devices,
                                  std::span<const ArmedMidiInput> armed, bool suppress_undo);

}  // namespace tessaphon::engine

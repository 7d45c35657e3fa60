#pragma once
// The CLAP records of one process call: timed events, the transport, audio buffers and the call
// record itself.
#include <cstddef>
#include <cstdint>

#include "tessaphon/plugin_abi/clap/core.hpp"

namespace tessaphon::plugin_abi::clap {

inline constexpr std::uint16_t kCoreEventSpace = 0;

enum EventType : std::uint16_t {
  kEventNoteOn = 0,
  kEventNoteOff = 1,
  kEventParamValue = 5,
  kEventTransport = 9,
  kEventMidi = 10,
};

enum TransportFlags : std::uint32_t {
  kTransportHasTempo = 1u << 0,
  kTransportHasBeatsTimeline = 1u << 1,
  kTransportHasSecondsTimeline = 1u << 2,
  kTransportHasTimeSignature = 1u << 3,
  kTransportIsPlaying = 1u << 4,
  kTransportIsRecording = 1u << 5,
};

// Beat and second positions are fixed point with 31 fraction bits.
inline constexpr double kFixedPointFactor = 2147483648.0;

enum ProcessStatus : std::int32_t {
  kProcessError = 0,
  kProcessContinue = 1,
  kProcessContinueIfNotQuiet = 2,
  kProcessTail = 3,
  kProcessSleep = 4,
};

struct EventHeader {
  std::uint32_t size;
  std::uint32_t time;
  std::uint16_t space_id;
  std::uint16_t type;
  std::uint32_t flags;
};

struct EventNote {
  EventHeader header;
  std::int32_t note_id;
  std::int16_t port_index;
  std::int16_t channel;
  std::int16_t key;
  double velocity;
};

struct EventParamValue {
  EventHeader header;
  Id param_id;
  void* cookie;
  std::int32_t note_id;
  std::int16_t port_index;
  std::int16_t channel;
  std::int16_t key;
  double value;
};

struct EventMidi {
  EventHeader header;
  std::uint16_t port_index;
  std::uint8_t data[3];
};

struct EventTransport {
  EventHeader header;
  std::uint32_t flags;
  std::int64_t song_pos_beats;
  std::int64_t song_pos_seconds;
  double tempo;
  double tempo_inc;
  std::int64_t loop_start_beats;
  std::int64_t loop_end_beats;
  std::int64_t loop_start_seconds;
  std::int64_t loop_end_seconds;
  std::int64_t bar_start;
  std::int32_t bar_number;
  std::uint16_t tsig_num;
  std::uint16_t tsig_denom;
};

struct InputEvents {
  void* ctx;
  std::uint32_t (*size)(const InputEvents* list);
  const EventHeader* (*get)(const InputEvents* list, std::uint32_t index);
};

struct OutputEvents {
  void* ctx;
  bool (*try_push)(const OutputEvents* list, const EventHeader* event);
};

struct AudioBuffer {
  float** data32;
  double** data64;
  std::uint32_t channel_count;
  std::uint32_t latency;
  std::uint64_t constant_mask;
};

struct Process {
  std::int64_t steady_time;
  std::uint32_t frames_count;
  const EventTransport* transport;
  const AudioBuffer* audio_inputs;
  AudioBuffer* audio_outputs;
  std::uint32_t audio_inputs_count;
  std::uint32_t audio_outputs_count;
  const InputEvents* in_events;
  const OutputEvents* out_events;
};

static_assert(sizeof(EventHeader) == 16 && offsetof(EventHeader, space_id) == 8 && offsetof(EventHeader, flags) == 12);
static_assert(sizeof(EventNote) == 40 && offsetof(EventNote, key) == 24 && offsetof(EventNote, velocity) == 32);
static_assert(sizeof(EventParamValue) == 56 && offsetof(EventParamValue, cookie) == 24 &&
              offsetof(EventParamValue, note_id) == 32 && offsetof(EventParamValue, key) == 40 &&
              offsetof(EventParamValue, value) == 48);
static_assert(sizeof(EventMidi) == 24 && offsetof(EventMidi, data) == 18);
static_assert(sizeof(EventTransport) == 104 && offsetof(EventTransport, song_pos_beats) == 24 &&
              offsetof(EventTransport, tempo) == 40 && offsetof(EventTransport, bar_start) == 88 &&
              offsetof(EventTransport, bar_number) == 96 && offsetof(EventTransport, tsig_denom) == 102);
static_assert(sizeof(InputEvents) == 24 && sizeof(OutputEvents) == 16);
static_assert(sizeof(AudioBuffer) == 32 && offsetof(AudioBuffer, channel_count) == 16 &&
              offsetof(AudioBuffer, constant_mask) == 24);
static_assert(sizeof(Process) == 64 && offsetof(Process, transport) == 16 && offsetof(Process, audio_inputs_count) == 40 &&
              offsetof(Process, in_events) == 48 && offsetof(Process, out_events) == 56);

}  // namespace tessaphon::plugin_abi::clap

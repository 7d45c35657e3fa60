#pragma once
// What the application does with playback every frame: hands the session to the audio side when
// the engine's revision moved, carries out the transport requests that commands queued, reports
// the audio side's transport back to the engine, and keeps the MIDI inputs connected.
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tessaphon/engine/core/engine.hpp"
#include "tessaphon/midi_in/midi_in.hpp"
#include "tessaphon/playback/midi_inputs.hpp"
#include "tessaphon/playback/playback.hpp"

namespace tessaphon::desktop_ui {

inline constexpr std::chrono::seconds kMidiRefreshInterval{2};

struct PlaybackDriver {
  std::optional<std::uint64_t> sent_revision;  // the revision of the last snapshot sent
  std::optional<playback::MidiInputs> midi_inputs;
  std::chrono::steady_clock::time_point last_midi_refresh;
  std::vector<std::string> midi_inputs_off;
  midi_in::Backend* midi_backend = &midi_in::alsa_backend();
};

// One frame's work; `now` paces the MIDI refresh.
void drive_playback(PlaybackDriver& driver, engine::Engine& engine, playback::PlaybackHandle* playback,
                    std::chrono::steady_clock::time_point now);

// Stops the transport: the audio side is told, then located to `position`.
void stop_transport(playback::PlaybackHandle& playback, std::uint64_t position);

}  // namespace tessaphon::desktop_ui

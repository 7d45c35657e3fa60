#pragma once
// The rows with which query commands describe part of the session: the ranges Strip Silence would
// keep, the MIDI offsets of MIDI and instrument tracks, the recording folder of each audio track.
// Each row is an object whose keys are written in byte order.
#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "tessaphon/engine/core/json_value.hpp"
#include "tessaphon/tssn/session.hpp"

namespace tessaphon::engine {

// What Strip Silence keeps on one analysed track.
struct KeptRanges {
  std::uint64_t track = 0;
  std::vector<tssn::Range> ranges;
};

// One {ranges: [[start, end] ...], track} per analysed track, in analysis order.
Json strip_silence_rows(std::span<const KeptRanges> tracks);

// One {name, offset, track} per MIDI or instrument track, in track order; the offset is the edit
// value "midi.offset.<id>", 0 when absent or not finite.
Json midi_offset_rows(const tssn::Session& session);

// The default recording folder: the text stored under "disk.root", else "Audio Files".
std::string default_record_folder(const tssn::EditState& edit);

// One {name, path, track} per audio track, in track order; the path is the text stored under
// "disk.track.<id>", else `default_folder`.
Json disk_allocation_rows(const tssn::Session& session, std::string_view default_folder);

}  // namespace tessaphon::engine

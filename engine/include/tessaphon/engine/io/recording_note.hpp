#pragma once
// The note of a recording in progress, "recording.json" in the autosave store: where the takes
// began, their files and tracks, so that a crash does not lose them.
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tessaphon/tssn/json_reader.hpp"
#include "tessaphon/tssn/track.hpp"

namespace tessaphon::engine {

// One file being recorded: a WAV file of 32-bit float frames of `channels` channels.
struct Take {
  std::uint64_t track = 0;
  std::string path;
  std::uint64_t channels = 0;
  friend bool operator==(const Take&, const Take&) = default;
};

struct Recording {
  std::int64_t start = 0;               // timeline position of the first frame
  std::optional<std::int64_t> pass;     // length of one loop pass; none: one pass
  std::optional<tssn::Range> punch;
  std::uint32_t rate = 0;               // of the take files
  std::vector<Take> takes;
  friend bool operator==(const Recording&, const Recording&) = default;
};

bool read_json(tssn::JsonReader& in, Take& take);
bool read_json(tssn::JsonReader& in, Recording& recording);

// The note read from its file's bytes, by the record rules of the engine's JSON readers.
std::expected<Recording, tssn::ReadError> parse_recording_json(std::string_view bytes);

// The note as the compact JSON text it is stored in, keys in field order; refused with
// "path contains invalid UTF-8 characters" when a take's path is not UTF-8.
std::expected<std::string, std::string> recording_json_text(const Recording& recording);

}  // namespace tessaphon::engine

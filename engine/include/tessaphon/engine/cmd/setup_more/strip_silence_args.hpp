#pragma once
// The one reader of the settings that Strip Silence's commands share: the target tracks, the
// range, the threshold and the three times, converted to samples at the session's rate.
#include <cstdint>
#include <expected>
#include <string_view>
#include <vector>

#include "tessaphon/engine/core/command_error.hpp"
#include "tessaphon/engine/core/json_value.hpp"

namespace tessaphon::engine {

class Engine;

struct StripSilenceSettings {
  std::vector<std::uint64_t> tracks;
  std::int64_t start = 0;
  std::int64_t end = 0;
  float threshold_db = -48.0f;    // above it a sample counts as audio
  std::int64_t min_length = 0;    // the shortest silence that parts two audio regions
  std::int64_t pad_before = 0;    // kept before a region's first loud sample
  std::int64_t pad_after = 0;     // kept after its last loud sample
  friend bool operator==(const StripSilenceSettings&, const StripSilenceSettings&) = default;
};

// Resolves the tracks, then the range (their refusals pass through unchanged), then reads
// `threshold_db` (-48, held to -96..0), `min_length_ms` (50), `pad_before_ms` (5) and
// `pad_after_ms` (20), each time held to 0..10000 ms. A missing, non-numeric or non-finite value
// takes its default without complaint.
std::expected<StripSilenceSettings, CommandError> read_strip_silence_args(const Engine& engine,
                                                                          std::string_view command,
                                                                          const Json& args);

}  // namespace tessaphon::engine

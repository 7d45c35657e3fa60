#pragma once
// Finding where a track's rendered audio rises above a threshold, for Strip Silence. The scan
// renders only the spans covered by unmuted audio clips, chunk by chunk, and reads a stop flag
// before each chunk so that a window's worker can end it early.
#include <atomic>
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <vector>

#include "tessaphon/engine/cmd/query/query_rows.hpp"
#include "tessaphon/engine/cmd/setup_more/strip_silence_args.hpp"
#include "tessaphon/engine/core/command_error.hpp"
#include "tessaphon/engine/core/json_value.hpp"
#include "tessaphon/tssn/session.hpp"

namespace tessaphon::engine {

class Engine;

// Samples rendered at once over all channels of a track, so that memory per chunk stays bounded.
inline constexpr std::uint64_t kStripSilenceChunkSamples = std::uint64_t{1} << 24;

// A scan that runs away from the engine: the settings, the session as it was when the scan was
// prepared (shared, never copied or changed), and a stop flag its owner may raise at any time.
struct StripSilenceScan {
  StripSilenceSettings settings;
  std::shared_ptr<const tssn::Session> session;
  std::shared_ptr<std::atomic<bool>> stop = std::make_shared<std::atomic<bool>>(false);
};

// Reads the settings as `edit.strip_silence_preview` does and takes the engine's current session.
std::expected<StripSilenceScan, CommandError> prepare_strip_silence_scan(const Engine& engine, const Json& args);

// The padded audio regions of one track over [start, end), absolute and ascending. The range is
// scanned as given; muted, MIDI and video clips count as silence. Refuses more than a day of clip
// audio, and fails before the next chunk once `stop` is raised.
std::expected<std::vector<tssn::Range>, CommandError> scan_track_regions(
    const tssn::Session& session, std::uint64_t track, std::int64_t start, std::int64_t end,
    std::int64_t min_length, float threshold_db, std::int64_t pad_before, std::int64_t pad_after,
    const std::atomic<bool>& stop);

// The refusal of a scan of [start, end) on the track that would render more than a day of clip
// audio, or none.
std::optional<CommandError> scan_length_refusal(const tssn::Session& session, std::uint64_t track,
                                                std::int64_t start, std::int64_t end);

// `scan_track_regions` over the range cut to the track's content (plus one second).
std::expected<std::vector<tssn::Range>, CommandError> strip_silence_preview_track(
    const tssn::Session& session, std::uint64_t track, std::int64_t start, std::int64_t end,
    const StripSilenceSettings& settings, const std::atomic<bool>& stop);

// Every target track of the job in order, stopping at the first failure.
std::expected<std::vector<KeptRanges>, CommandError> run_strip_silence_scan(const StripSilenceScan& scan);

}  // namespace tessaphon::engine

#pragma once
// A bounce: the main mix or one bus rendered offline over a range and streamed into a WAV, AIFF
// or FLAC file. One job record serves both roads to it: a command runs the job to its end at once,
// the app advances it a slice per frame. Everything is written to "{target}.part" beside the
// target, which only a complete, synced write moves over the target; dropping an unfinished job
// deletes the temporary file, so a failed or cancelled bounce leaves the target as it was.
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tessaphon/audio/encode_options.hpp"
#include "tessaphon/audio/stream_writer.hpp"
#include "tessaphon/dsp/offline/loudness.hpp"
#include "tessaphon/engine/core/command_error.hpp"
#include "tessaphon/engine/core/json_value.hpp"
#include "tessaphon/mix/offline_mixdown.hpp"
#include "tessaphon/tssn/session.hpp"

namespace tessaphon::engine {

class Engine;

// What is bounced: the main mix, or the bus `bus_id`.
struct BounceSource {
  bool bus = false;
  std::uint64_t bus_id = 0;
  static BounceSource main() { return {}; }
  static BounceSource of_bus(std::uint64_t id) { return {true, id}; }
  friend bool operator==(const BounceSource&, const BounceSource&) = default;
};

struct BounceOptions {
  std::optional<audio::BwfMetadata> broadcast;  // none: empty texts, the range's timecode
  audio::OutputFormat format = audio::OutputFormat::Wav;
  audio::BitDepth bit_depth = audio::BitDepth::Int24;
  bool dither = true;
  friend bool operator==(const BounceOptions&, const BounceOptions&) = default;
};

struct BounceSummary {
  std::uint64_t bytes = 0;
  float peak_db = -144.0f;
  float lufs = -144.0f;
  float true_peak_db = -144.0f;
  friend bool operator==(const BounceSummary&, const BounceSummary&) = default;
};

// Bounces longer than this many seconds are refused.
inline constexpr double kBounceSecondsLimit = 14400.0;
// The blocks the renderer hands out.
inline constexpr std::uint64_t kBounceBlockFrames = 1024;
// -0.1 dBFS in single precision: where a normalised bounce peaks.
inline constexpr float kNormalizedPeak = 0.9885531f;

// One running bounce. It owns its temporary file until `finish_bounce` moves it over the target;
// destroying a job that was not finished closes the file and deletes it.
struct BounceJob {
  BounceSource source;
  std::shared_ptr<const tssn::Session> session;  // a snapshot: later edits do not reach the file
  mix::OfflineMix renderer;
  std::optional<audio::AudioStreamWriter> encoder;  // none once finished
  std::filesystem::path target;
  std::filesystem::path temporary;
  std::vector<std::vector<float>> buffers;  // the output channels of the current block
  dsp::LoudnessMeter meter;
  std::int64_t start = 0;
  std::int64_t end = 0;
  std::uint64_t position = 0;  // frames rendered in the current pass
  float gain = 1.0f;
  float peak = 0.0f;  // of the current pass
  std::optional<tssn::ChannelFormat> fold_down;  // the multichannel format folded to stereo
  bool normalize = false;
  bool analysis_pending = false;  // the measuring pass of a normalised bounce is running
  bool measure_loudness = true;   // off where nobody reads the loudness figures (stems)

  BounceJob() = default;
  BounceJob(BounceJob&& other) noexcept;
  BounceJob& operator=(BounceJob&& other) noexcept;
  BounceJob(const BounceJob&) = delete;
  BounceJob& operator=(const BounceJob&) = delete;
  ~BounceJob();
};

// Closes the encoder's file and deletes the temporary file, if either is left.
void release_bounce_job(BounceJob& job);

// Reads the parameters of `file.bounce_mix` and starts a job of the engine's current session.
std::expected<BounceJob, CommandError> parse_bounce_mix_args(const Engine& engine, const Json& params);

// Sets a job up without rendering anything: the length limit, the access checks, the temporary
// file with the encoder's header, the renderer and the meter.
std::expected<BounceJob, CommandError> bounce_mix(std::shared_ptr<const tssn::Session> session,
                                                  const std::filesystem::path& target, std::int64_t start,
                                                  std::int64_t end, const BounceOptions& options,
                                                  BounceSource source, bool normalize, bool fold_down);

// Refills `buffers` from a rendered block: folded down to stereo first when `fold_down` is set,
// then each sample times `gain`.
void take_bounce_block(std::vector<std::vector<float>>& buffers, std::span<const std::vector<float>> block,
                       std::uint64_t frames, float gain, std::optional<tssn::ChannelFormat> fold_down);

// Renders and handles one block; at the end of the measuring pass starts the writing pass.
// Gives true once the range is done and the job is ready for `finish_bounce`.
std::expected<bool, CommandError> advance_bounce(BounceJob& job);

// Advances block by block until the range is done or `out_of_time` answers true after a block
// (at least one block is rendered per call). Gives true when the range is done.
std::expected<bool, CommandError> advance_bounce_until(BounceJob& job, const std::function<bool()>& out_of_time);

// Completes the file, moves it over the target and reports the measurements.
std::expected<BounceSummary, CommandError> finish_bounce(BounceJob& job);

// All passes, then the finish; the job is released whatever the outcome.
std::expected<BounceSummary, CommandError> run_bounce_to_end(BounceJob job);

// 0 to 1 over the whole bounce; a normalised bounce spends the first half measuring.
double bounce_progress(const BounceJob& job);

// `fold_down`: "stereo" (any letter case, blanks around it) folds down; a missing or non-text
// value, "none" and "" do not; anything else is refused as a bad parameter of `command`.
std::expected<bool, CommandError> parse_fold_down(std::string_view command, const Json& params);

// The container of a format text ("wav", ".AIFF", "flac" ...), or the refusal of `command`
// quoting `text` as given.
std::expected<audio::OutputFormat, CommandError> parse_bounce_format(std::string_view command,
                                                                     std::string_view text);

// "16" gives 16-bit integers, "32" and "32f" floats, anything else 24-bit integers.
audio::BitDepth parse_bounce_bit_depth(const Json& params);

// An empty range covers the session from 0 to its last clip end (at least one sample).
tssn::Range bounce_range(const tssn::Session& session, tssn::Range range);

// The refusal of a range longer than four hours at the session rate, for `command`.
std::expected<void, CommandError> check_bounce_length(std::string_view command, std::uint32_t sample_rate,
                                                      std::int64_t start, std::int64_t end);

}  // namespace tessaphon::engine

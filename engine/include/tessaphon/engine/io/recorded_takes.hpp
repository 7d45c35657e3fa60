#pragma once
// Turning the files of a finished or restored recording into sources, pass playlists and clips of
// the open session, in one step that is undone as "Record"; and the record-mode switch of two
// option commands.
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tessaphon/audio/decoded_audio.hpp"
#include "tessaphon/engine/core/json_value.hpp"
#include "tessaphon/tssn/session.hpp"

namespace tessaphon::engine {

class Engine;

// The undo label of the step.
inline constexpr std::string_view kRecordUndoLabel = "Record";

// One recorded file: a take or one of its continuation files, in recording order.
struct RecordedTake {
  std::uint64_t track = 0;
  std::filesystem::path path;
};

// Where and how the recording ran.
struct RecordingSpan {
  std::int64_t start = 0;  // the timeline position where recording began
  bool loop = false;       // loop recording, each pass one loop long
  std::int64_t loop_length = 0;
  bool punch = false;
  tssn::Range punch_range;
};

// Converts channels from one rate to another (the offline resampler). Without one, a take whose
// rate differs from the session's cannot be committed.
using Resampler = std::function<std::vector<std::vector<float>>(
    std::vector<std::vector<float>> channels, std::uint32_t from_rate, std::uint32_t to_rate)>;

struct TakeAudio {
  audio::DecodedAudio audio;  // at the session rate
  bool resampled = false;
};

// The whole take file decoded (decode limit 2^30 samples) and brought to the session rate.
// Errors are "{path}: {reason}".
std::expected<TakeAudio, std::string> decode_take_audio(const std::filesystem::path& path,
                                                        std::uint32_t session_rate,
                                                        const Resampler& resample);

// What committing did, for the engine to finish the step: the session revision moves (once per
// track group, `revisions`), each notice is shown, and when `changed` one undo step labelled
// "Record" restores the session as it was before.
struct TakeCommit {
  std::vector<std::uint64_t> clips;  // created, in creation order
  std::vector<std::string> notices;  // takes that could not be read, probed or decoded
  bool changed = false;              // sources, playlists or clips were added
  std::uint64_t revisions = 0;
  friend bool operator==(const TakeCommit&, const TakeCommit&) = default;
};

// Commits the takes into `session` (the engine's session made unique for the change). Never
// fails: a take that cannot be read is reported and left out, a track deleted meanwhile is
// passed over. With loop recording every later pass goes onto a new playlist of its track
// ("Audio 1.02", ...); with punch recording only the punch range is kept.
TakeCommit commit_recorded_takes(tssn::Session& session, const RecordingSpan& span,
                                 std::span<const RecordedTake> takes,
                                 const Resampler& resample = {});

// The same on the engine's open session: notices are shown, and when the session changed one
// undo step "Record" leads back to the session as it was before. Gives the new clips' ids.
std::vector<std::uint64_t> commit_recorded_takes(Engine& engine, const RecordingSpan& span,
                                                 std::span<const RecordedTake> takes,
                                                 const Resampler& resample = {});

// Adds a recorded take's decoded audio as a new source (the last of the session's list), brought to
// the session rate first when `resample` is given. Unlike an imported source it keeps the take's
// own file as its path and is not marked unsaved: the file is already on disk. Gives its id or the
// id counter's refusal.
std::expected<std::uint64_t, std::string> add_recorded_source(tssn::Session& session,
                                                              std::string name,
                                                              audio::DecodedAudio audio,
                                                              std::string path,
                                                              const Resampler& resample);

// Sets, clears or toggles a record mode: {"value": true} sets `mode`, false sets "normal",
// anything else toggles. Gives {"record_mode": the new mode}.
Json set_record_mode(tssn::Session& session, const Json& params, std::string_view mode);
// The same on the engine's open session, taken for change.
Json set_record_mode(Engine& engine, const Json& params, std::string_view mode);

}  // namespace tessaphon::engine

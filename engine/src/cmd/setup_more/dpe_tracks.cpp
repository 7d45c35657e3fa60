// Consolidating tracks into one clip each, so a destructive punch has continuous audio to write into.
#include "tessaphon/engine/cmd/setup_more/dpe_tracks.hpp"

#include <algorithm>
#include <limits>
#include <vector>

#include <nlohmann/json.hpp>

#include "tessaphon/engine/core/arguments.hpp"
#include "tessaphon/engine/core/engine.hpp"
#include "tessaphon/engine/edit/edit_rules.hpp"
#include "tessaphon/engine/io/render/track_renders.hpp"
#include "tessaphon/engine/session/active_clips.hpp"
#include "tessaphon/tssn/session_edit.hpp"

namespace tessaphon::engine {

namespace {

constexpr std::string_view kDpeCommand = "options.prepare_dpe_tracks";

CommandError dpe_refusal(std::string text) { return CommandError::bad_parameters(std::string(kDpeCommand), std::move(text)); }

struct DpeRange {
  std::int64_t start = 0;
  std::int64_t end = 0;
};

// From 0 (or an earlier clip-free start) to one second past the track's last clip, but never past
// the end of the session's audio.
DpeRange dpe_range(const tssn::Session& session, const tssn::Track& track, std::int64_t content_end) {
  std::int64_t track_end = 0;
  for (const auto& clip : active_clips(track)) track_end = std::max(track_end, clip_end(clip));
  std::int64_t padded = 0;
  if (__builtin_add_overflow(track_end, static_cast<std::int64_t>(session.sample_rate), &padded))
    padded = std::numeric_limits<std::int64_t>::max();
  const std::int64_t stop = std::min(padded, content_end);
  const std::int64_t start = std::min<std::int64_t>(stop, 0);
  return {start, std::max(stop, start)};
}

}  // namespace

SetupOutcome prepare_dpe_tracks_command(Engine& engine, const Json& params) {
  std::vector<std::uint64_t> chosen;
  if (param_get(params, "tracks") != nullptr || param_get(params, "track") != nullptr) {
    auto named = tracks_from_params(engine, kDpeCommand, params);
    if (!named) return std::unexpected(named.error());
    chosen = std::move(*named);
  } else {
    for (const auto& track : engine.session().tracks) {
      if (track.mixer.record_arm) chosen.push_back(track.id);
    }
  }
  std::erase_if(chosen, [&](std::uint64_t id) {
    const tssn::Track* track = tssn::find_track(engine.session().tracks, id);
    return track == nullptr || track->kind != tssn::TrackKind::Audio;
  });
  if (chosen.empty()) return std::unexpected(dpe_refusal("record-enable (or pass) the audio tracks to prepare"));
  const std::int64_t content_end = tssn::session_content_end(engine.session());
  if (content_end <= 0) return std::unexpected(dpe_refusal("there is no audio to prepare"));
  // Every track is checked before any is changed.
  for (const auto id : chosen) {
    const tssn::Track& track = *tssn::find_track(engine.session().tracks, id);
    const DpeRange range = dpe_range(engine.session(), track, content_end);
    for (const auto& clip : active_clips(track)) {
      if (clip_locked(clip) && clip.start < range.end && clip_end(clip) > range.start)
        return std::unexpected(dpe_refusal("the range holds a time- or edit-locked clip; unlock it first"));
    }
  }
  std::uint64_t prepared = 0;
  for (const auto id : chosen) {
    const tssn::Track* track = tssn::find_track(engine.session().tracks, id);
    if (track == nullptr) continue;
    const DpeRange range = dpe_range(engine.session(), *track, content_end);
    const auto made = consolidate_range(engine, kDpeCommand, id, range.start, range.end);
    if (!made) return std::unexpected(made.error());
    prepared += *made ? 1 : 0;
  }
  engine.session_mut().edit.flags.insert("options.dpe_prepared");
  Json result = Json::object();
  add_field(result, "prepared", prepared);
  return result;
}

}  // namespace tessaphon::engine

#include "tessaphon/engine/cmd/health/audio_health.hpp"

#include <algorithm>
#include <cmath>
#include <map>
#include <string_view>

#include <nlohmann/json.hpp>

#include "tessaphon/engine/core/engine.hpp"
#include "tessaphon/engine/session/active_clips.hpp"

namespace tessaphon::engine {
namespace {

struct HealthIssue {
  std::string_view code;
  std::string_view message;
};

constexpr HealthIssue kMissingSource{"missing_source", "Source metadata is missing. Reimport the audio and replace this clip."};
constexpr HealthIssue kRateMismatch{
    "sample_rate_mismatch", "Loaded audio differs from the session sample rate. Reimport it to convert to the session rate."};
constexpr HealthIssue kEmptyAudio{"empty_audio", "Loaded audio has no playable frames. Reimport a valid audio file."};
constexpr HealthIssue kUnevenChannels{"uneven_channels",
                                      "Loaded audio channels have different lengths. Reimport a valid audio file; "
                                      "bounds below use the shortest channel."};
constexpr HealthIssue kInvalidClip{"invalid_clip", "Clip length or stretch is invalid. Replace this clip."};
constexpr HealthIssue kSourceBounds{
    "source_bounds", "Clip extends outside the loaded audio; part will be silent. Trim the clip or replace its source."};
constexpr HealthIssue kUnavailableAudio{"unavailable_audio",
                                        "Audio is not loaded; this clip will be silent. Restore the media and reopen "
                                        "the session, or reimport it."};

struct ClipPlace {
  const tssn::Track& track;
  const tssn::Playlist& playlist;
  bool active;
  const tssn::Clip& clip;
  const tssn::Source* source;
};

Json clip_issue(const HealthIssue& issue, const ClipPlace& at) {
  Json record = Json::object();
  add_field(record, "code", issue.code);
  add_field(record, "message", issue.message);
  add_field(record, "track", at.track.name);
  add_field(record, "track_id", at.track.id);
  add_field(record, "playlist", at.playlist.name);
  add_field(record, "active", at.active);
  add_field(record, "clip", at.clip.name);
  add_field(record, "clip_id", at.clip.id);
  add_field(record, "source_id", at.clip.content.source);
  add_field(record, "path", at.source != nullptr ? Json(at.source->path) : Json(nullptr));
  return record;
}

bool health_stretch_usable(double stretch) { return std::isfinite(stretch) && stretch > 0.0; }

void check_clip(const tssn::Session& session, const ClipPlace& at, Json& issues) {
  const auto& clip = at.clip;
  if (at.source == nullptr) issues.push_back(clip_issue(kMissingSource, at));
  const auto* audio = tssn::find_source_audio(session.source_audio, clip.content.source);
  if (audio == nullptr) {
    issues.push_back(clip_issue(kUnavailableAudio, at));
    return;
  }
  if (audio->sample_rate != session.sample_rate) issues.push_back(clip_issue(kRateMismatch, at));
  const std::uint64_t frames = audio->channels.empty() ? 0 : audio->frames();
  if (frames == 0) {
    issues.push_back(clip_issue(kEmptyAudio, at));
    return;
  }
  if (std::ranges::any_of(audio->channels, [&](const auto& channel) { return channel.size() != frames; })) {
    issues.push_back(clip_issue(kUnevenChannels, at));
  }
  if (!health_stretch_usable(clip.stretch) || clip.length < 1) issues.push_back(clip_issue(kInvalidClip, at));
  const double stretch = health_stretch_usable(clip.stretch) ? clip.stretch : 1.0;
  const double last = static_cast<double>(clip.content.offset) +
                      static_cast<double>(std::max<std::int64_t>(clip.length - 1, 0)) / stretch;
  if (clip.content.offset < 0 || !(last < static_cast<double>(frames))) issues.push_back(clip_issue(kSourceBounds, at));
}

}  // namespace

Json audio_health_report(const tssn::Session& session) {
  Json issues = Json::array();
  if (session.sample_rate == 0) {
    Json record = Json::object();
    add_field(record, "code", "invalid_sample_rate");
    add_field(record, "track", "Session");
    add_field(record, "message", "Session sample rate is zero. Set a valid rate in Session Setup before playback.");
    add_field(record, "active", true);
    issues.push_back(std::move(record));
  }
  std::map<std::uint64_t, const tssn::Source*> sources;
  for (const auto& source : session.sources) sources.emplace(source.id, &source);
  std::uint64_t audio_clips = 0;
  std::int64_t active_end = 0;
  for (const auto& track : session.tracks) {
    for (std::size_t p = 0; p < track.playlists.size(); ++p) {
      const auto& playlist = track.playlists[p];
      const bool active = p == track.active_playlist;
      for (const auto& clip : playlist.clips) {
        if (clip.content.kind != tssn::ClipContent::Kind::Audio) continue;
        ++audio_clips;
        if (active) active_end = std::max(active_end, clip_end(clip));
        const auto source = sources.find(clip.content.source);
        check_clip(session, {track, playlist, active, clip, source == sources.end() ? nullptr : source->second},
                   issues);
      }
    }
  }
  Json report = Json::object();
  add_field(report, "audio_clips", audio_clips);
  add_field(report, "active_audio_end_samples", active_end);
  const double seconds = session.sample_rate == 0 ? NAN : static_cast<double>(active_end) / session.sample_rate;
  add_field(report, "active_audio_end_seconds", std::isfinite(seconds) ? Json(seconds) : Json(nullptr));
  add_field(report, "issue_count", static_cast<std::uint64_t>(issues.size()));
  add_field(report, "healthy", issues.empty());
  add_field(report, "issues", std::move(issues));
  add_field(report, "scope",
            "All playlists; loaded audio availability and clip bounds only. Does not check files on disk, signal "
            "levels, plugins or routing.");
  return report;
}

std::expected<Json, CommandError> session_audio_health_command(Engine& engine, const Json&) {
  return audio_health_report(engine.session());
}

}  // namespace tessaphon::engine

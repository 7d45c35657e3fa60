#include "tessaphon/engine/cmd/edit/file_trim_commands.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include <nlohmann/json.hpp>

#include "tessaphon/base/numeric.hpp"
#include "tessaphon/engine/core/arguments.hpp"
#include "tessaphon/engine/core/engine.hpp"
#include "tessaphon/engine/edit/edit_rules.hpp"
#include "tessaphon/engine/session/active_clips.hpp"

namespace tessaphon::engine {

namespace {

constexpr std::int64_t kNoLowerBound = std::numeric_limits<std::int64_t>::min();
constexpr std::int64_t kNoUpperBound = std::numeric_limits<std::int64_t>::max();

// Source samples as timeline samples for the clip's stretch.
std::int64_t stretched_samples(std::int64_t samples, double stretch) {
  if (std::abs(stretch - 1.0) < 1e-9) return samples;
  return base::round_to_i64(static_cast<double>(samples) * stretch);
}

double usable_stretch(const tssn::Clip& clip) {
  return std::isfinite(clip.stretch) && clip.stretch > 0.0 ? clip.stretch : 1.0;
}

// Where the file's first sample and the sample after its last lie on the timeline.
tssn::Range file_span(const tssn::Clip& clip, std::int64_t frames) {
  const double stretch = usable_stretch(clip);
  const std::int64_t start = base::saturating_sub(clip.start, stretched_samples(clip.content.offset, stretch));
  return {start, base::saturating_add(start, stretched_samples(frames, stretch))};
}

tssn::Clip* clip_on_track_mut(tssn::Session& session, std::uint64_t track, std::uint64_t id) {
  tssn::Playlist* playlist = active_playlist_mut(session, track);
  if (playlist == nullptr) return nullptr;
  auto& clips = playlist->clips.mut();
  const auto it = std::find_if(clips.begin(), clips.end(), [&](const tssn::Clip& c) { return c.id == id; });
  return it == clips.end() ? nullptr : &*it;
}

// Opens the clip to its file as far as its trim bounds allow, and no further than `window` when
// one is given; false for a clip that is skipped.
bool trim_clip_to_file(tssn::Session& session, std::uint64_t id, std::optional<tssn::Range> window) {
  const auto bounds = clip_trim_bounds(session, id);
  if (!bounds) return false;
  const auto found = tssn::find_clip_by_id(session, id);
  const auto file = file_span(*found->clip, bounds->source_frames);
  std::int64_t start = std::max(bounds->lower, file.start);
  std::int64_t end = std::min(file.end, bounds->upper);
  if (window) {
    start = std::max(start, window->start);
    end = std::min(end, window->end);
  }
  tssn::Clip* clip = clip_on_track_mut(session, found->track, id);
  // A later end goes in first, so that a start past the old end is not held back by it.
  if (end > clip_end(*clip)) tssn::clip_set_end(*clip, end);
  tssn::clip_trim_start(*clip, start);
  tssn::clip_set_end(*clip, end);
  return true;
}

std::expected<Json, CommandError> trim_clips_to_file(Engine& engine, const Json& args,
                                                     std::optional<tssn::Range> window) {
  const auto ids = resolve_clips(engine, args);
  auto& session = engine.session_mut();
  std::size_t trimmed = 0;
  for (const auto id : ids) trimmed += trim_clip_to_file(session, id, window) ? 1 : 0;
  Json answer = Json::object();
  answer["trimmed"] = trimmed;
  return answer;
}

}  // namespace

std::optional<ClipTrimBounds> clip_trim_bounds(const tssn::Session& session, std::uint64_t clip_id) {
  const auto found = tssn::find_clip_by_id(session, clip_id);
  if (!found || found->clip->content.kind != tssn::ClipContent::Kind::Audio) return std::nullopt;
  const tssn::Clip& clip = *found->clip;
  const auto source = std::find_if(session.sources.begin(), session.sources.end(),
                                   [&](const tssn::Source& s) { return s.id == clip.content.source; });
  if (source == session.sources.end()) return std::nullopt;
  ClipTrimBounds bounds;
  bounds.source_frames = static_cast<std::int64_t>(
      std::min<std::uint64_t>(source->frames, static_cast<std::uint64_t>(kNoUpperBound)));
  bounds.lower = kNoLowerBound;
  bounds.upper = kNoUpperBound;
  const std::int64_t end = clip_end(clip);
  bool before = false;
  bool after = false;
  for (const auto& other : find_active_playlist(session, found->track)->clips) {
    if (other.id == clip.id) continue;
    if (other.start < clip.start) {
      bounds.lower = before ? std::max(bounds.lower, clip_end(other)) : clip_end(other);
      before = true;
    } else if (other.start > clip.start) {
      bounds.upper = after ? std::min(bounds.upper, other.start) : other.start;
      after = true;
    }
  }
  if (before) bounds.lower = std::min(bounds.lower, clip.start);
  if (after) bounds.upper = std::max(bounds.upper, end);
  return bounds;
}

std::expected<Json, CommandError> edit_trim_to_file_boundaries_command(Engine& engine, const Json& args) {
  return trim_clips_to_file(engine, args, std::nullopt);
}

std::expected<Json, CommandError> edit_trim_to_fill_selection_command(Engine& engine, const Json& args) {
  const auto range = resolve_range(engine, "edit.trim_to_fill_selection", args);
  if (!range) return std::unexpected(range.error());
  return trim_clips_to_file(engine, args, *range);
}

}  // namespace tessaphon::engine

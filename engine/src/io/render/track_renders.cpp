#include "tessaphon/engine/io/render/track_renders.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "tessaphon/base/numeric.hpp"
#include "tessaphon/engine/core/engine.hpp"
#include "tessaphon/engine/edit/timeline_edit.hpp"
#include "tessaphon/engine/io/file_failures.hpp"
#include "tessaphon/mix/channel_widths.hpp"
#include "tessaphon/mix/offline_mixdown.hpp"
#include "tessaphon/tssn/session_edit.hpp"

namespace tessaphon::engine {

namespace {

// Every render here holds the whole result in memory; this caps it at 2 GiB of samples.
constexpr std::uint64_t kRenderSampleLimit = mix::kMaxRenderSamples;

// Frames times channels past the render limit (an overflowing product counts as past it).
bool exceeds_render_limit(std::uint64_t frames, std::uint64_t channels) {
  std::uint64_t samples = 0;
  return __builtin_mul_overflow(frames, channels, &samples) || samples > kRenderSampleLimit;
}

// The longest render of `channels` channels in whole seconds at `rate`, as the refusals show it.
std::string longest_render_seconds(std::uint64_t channels, std::uint32_t rate) {
  const double seconds = static_cast<double>(kRenderSampleLimit / std::max<std::uint64_t>(channels, 1)) /
                         static_cast<double>(std::max<std::uint32_t>(rate, 1));
  return fmt::format("{:.0f}", seconds);
}

std::uint64_t render_channels(const tssn::Track& track) { return mix::track_render_channels(track); }

// A clip with defaults except for what identifies it and the new source it plays from offset 0.
tssn::Clip rendered_clip(std::uint64_t id, std::string name, std::int64_t start, std::int64_t length,
                         std::uint64_t source) {
  tssn::Clip clip;
  clip.id = id;
  clip.name = std::move(name);
  clip.start = start;
  clip.length = std::max<std::int64_t>(length, 1);
  clip.content.kind = tssn::ClipContent::Kind::Audio;
  clip.content.source = source;
  clip.content.offset = 0;
  return clip;
}

std::expected<std::uint64_t, CommandError> add_rendered_source(tssn::Session& session, std::string_view name,
                                                               std::vector<std::vector<float>> channels,
                                                               std::uint32_t rate) {
  audio::DecodedAudio audio;
  audio.buffer.planes = std::move(channels);
  audio.buffer.sample_rate = rate;
  auto source = conform_sample_rate(session, name, std::move(audio), std::nullopt, tssn::SourceFormat::Wav);
  if (!source) return std::unexpected(CommandError::message(std::move(source.error())));
  return *source;
}

std::expected<std::uint64_t, CommandError> next_clip_id(tssn::Session& session) {
  auto id = tssn::allocate_id(session);
  if (!id) return std::unexpected(CommandError::message(std::move(id.error())));
  return *id;
}

std::string_view ambisonic_order_name(std::uint8_t order) {
  switch (order) {
    case 4:
      return "4th Order Ambisonics";
    case 5:
      return "5th Order Ambisonics";
    case 6:
      return "6th Order Ambisonics";
    default:
      return "7th Order Ambisonics";
  }
}

}  // namespace

std::expected<bool, CommandError> consolidate_range(Engine& engine, std::string_view command,
                                                    std::uint64_t track_id, std::int64_t start,
                                                    std::int64_t end) {
  const tssn::Session& current = engine.session();
  const tssn::Track* track = tssn::find_track(current.tracks, track_id);
  // Only audio is rendered: a video or MIDI track's clips are not sound this render could stand
  // in for, so they are left as they are.
  if (track == nullptr || track->kind != tssn::TrackKind::Audio) return false;
  start = std::max<std::int64_t>(start, 0);
  if (start >= end) return false;
  const auto frames = static_cast<std::uint64_t>(base::saturating_sub(end, start));
  const std::uint64_t channels = render_channels(*track);
  if (exceeds_render_limit(frames, channels))
    return std::unexpected(CommandError::bad_parameters(
        std::string(command), fmt::format("selection is too long to consolidate on `{}` (at most {} s)", track->name,
                                          longest_render_seconds(channels, current.sample_rate))));

  auto rendered = mix::render_track_offline(current, track_id, start, end);
  if (rendered.empty() ||
      std::any_of(rendered.begin(), rendered.end(), [&](const auto& c) { return c.size() != frames; }))
    return std::unexpected(CommandError::internal(std::string(command), "consolidate rendered the wrong length"));
  const std::string name = track->name + "_consolidated";
  const std::uint32_t rate = current.sample_rate;

  tssn::Session& session = engine.session_mut();
  auto source = add_rendered_source(session, name, std::move(rendered), rate);
  if (!source) return std::unexpected(source.error());
  (void)clear_range(session, track_id, start, end, false, false);
  auto id = next_clip_id(session);
  if (!id) return std::unexpected(id.error());
  place_clip_on_track(session, track_id, rendered_clip(*id, name, start, base::saturating_sub(end, start), *source));
  return true;
}

std::expected<std::optional<std::uint64_t>, CommandError> commit_track(Engine& engine, std::uint64_t track_id) {
  const tssn::Session& current = engine.session();
  const tssn::Track* track = tssn::find_track(current.tracks, track_id);
  if (track == nullptr) return std::nullopt;
  switch (track->kind) {
    case tssn::TrackKind::Audio:
    case tssn::TrackKind::Aux:
    case tssn::TrackKind::Instrument:
    case tssn::TrackKind::Folder:
      break;
    default:
      return std::nullopt;
  }
  if (track->active_playlist >= track->playlists.size()) return std::nullopt;
  const auto& clips = track->playlists[track->active_playlist].clips;
  if (clips.empty()) return std::nullopt;
  std::int64_t end = std::numeric_limits<std::int64_t>::min();
  for (const auto& clip : clips) end = std::max(end, base::saturating_add(clip.start, clip.length));
  if (end <= 0) return std::nullopt;

  if (track->format.variant == tssn::ChannelVariant::Ambisonics && track->format.order >= 4)
    return std::unexpected(CommandError::bad_parameters(
        "track.commit", fmt::format("track commit supports at most {} channels; cannot render {}", 16,
                                    ambisonic_order_name(track->format.order))));
  const std::uint64_t channels = render_channels(*track);
  const double tail = std::round(2.0 * static_cast<double>(current.sample_rate));
  std::int64_t total = 0;
  if (__builtin_add_overflow(end, static_cast<std::int64_t>(tail), &total) || total < 0 ||
      exceeds_render_limit(static_cast<std::uint64_t>(total), channels))
    return std::unexpected(commit_too_long_error(*track));

  auto rendered = mix::render_track_commit(current, track_id, 0, total);
  if (rendered.size() != channels ||
      std::any_of(rendered.begin(), rendered.end(),
                  [&](const auto& c) { return c.size() != static_cast<std::uint64_t>(total); }))
    return std::unexpected(
        CommandError::message("track commit did not render the complete channel format and range"));
  const std::string name = track->name + ".cm";
  const tssn::ChannelFormat format = track->format;
  const tssn::Mixer mixer = track->mixer;
  const std::uint32_t rate = current.sample_rate;

  tssn::Session& session = engine.session_mut();
  auto source = add_rendered_source(session, name, std::move(rendered), rate);
  if (!source) return std::unexpected(source.error());
  auto added = tssn::add_track(session, tssn::TrackKind::Audio, format, name);
  if (!added) return std::unexpected(CommandError::message(std::move(added.error())));

  // The new track goes right after the one it was printed from, wherever adding put it.
  auto& tracks = session.tracks;
  const auto at_new = std::find_if(tracks.begin(), tracks.end(), [&](const tssn::Track& t) { return t.id == *added; });
  tssn::Track fresh = *at_new;
  tracks.erase(at_new);
  const auto at_old = std::find_if(tracks.begin(), tracks.end(), [&](const tssn::Track& t) { return t.id == track_id; });
  auto placed = tracks.insert(at_old + 1, std::move(fresh));

  auto clip_id = next_clip_id(session);
  if (!clip_id) return std::unexpected(clip_id.error());
  tssn::Track& printed = *placed;
  printed.mixer.volume_db = mixer.volume_db;
  printed.mixer.output = mixer.output;
  printed.mixer.sends = mixer.sends;
  if (printed.playlists.empty()) printed.playlists.push_back(tssn::Playlist{printed.name, {}});
  if (printed.active_playlist >= printed.playlists.size()) printed.active_playlist = 0;
  printed.playlists[printed.active_playlist].clips.mut().push_back(
      rendered_clip(*clip_id, name, 0, total, *source));

  tssn::Track* committed = tssn::find_track(session.tracks, track_id);
  committed->hidden = true;
  committed->inactive = true;
  return *added;
}

std::expected<bool, CommandError> render_clip_in_place(Engine& engine, std::string_view command,
                                                       std::uint64_t clip_id) {
  const tssn::Session& current = engine.session();
  const auto found = tssn::find_clip_by_id(current, clip_id);
  if (!found || found->clip->content.kind != tssn::ClipContent::Kind::Audio) return false;
  const tssn::Track* track = tssn::find_track(current.tracks, found->track);
  if (track == nullptr) return false;
  const tssn::Clip& clip = *found->clip;
  const auto frames = static_cast<std::uint64_t>(std::max<std::int64_t>(clip.length, 0));
  const std::uint64_t channels = render_channels(*track);
  if (exceeds_render_limit(frames, channels))
    return std::unexpected(CommandError::bad_parameters(
        std::string(command), fmt::format("`{}` is too long to {} (at most {} s)", clip.name, "render",
                                          longest_render_seconds(channels, current.sample_rate))));

  // The clip alone on its track, without fades: they stay on the clip and would otherwise be
  // applied twice.
  tssn::Session alone = current;
  tssn::Track* copy = tssn::find_track(alone.tracks, found->track);
  tssn::Clip bare = clip;
  bare.fade_in.len = 0;
  bare.fade_out.len = 0;
  copy->playlists[copy->active_playlist].clips = std::vector<tssn::Clip>{std::move(bare)};
  const std::int64_t clip_end = base::saturating_add(clip.start, clip.length);
  auto rendered = mix::render_track_offline(alone, found->track, clip.start, clip_end);
  const std::string name = clip.name + "_gain";
  const std::uint32_t rate = current.sample_rate;

  tssn::Session& session = engine.session_mut();
  auto source = add_rendered_source(session, name, std::move(rendered), rate);
  if (!source) return std::unexpected(source.error());
  tssn::Clip* target = tssn::find_active_clip(session, clip_id);
  target->content = tssn::ClipContent{};
  target->content.kind = tssn::ClipContent::Kind::Audio;
  target->content.source = *source;
  target->content.offset = 0;
  target->gain_db = 0.0f;
  target->gain_env.clear();
  target->stretch = 1.0;
  return true;
}

std::string describe_conform_failure(const ConformRefusal& refusal, std::string_view fallback) {
  if (refusal.kind == ConformRefusal::Kind::RateTooLow) return conform_refusal_text(refusal);
  return std::string(fallback);
}

}  // namespace tessaphon::engine

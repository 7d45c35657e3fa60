#include "tessaphon/engine/demo/demo_tracks.hpp"

#include <algorithm>
#include <limits>

#include "tessaphon/base/numeric.hpp"
#include "tessaphon/engine/io/audio_sources.hpp"
#include "tessaphon/engine/edit/timeline_edit.hpp"
#include "tessaphon/tssn/channel_format.hpp"
#include "tessaphon/tssn/session_edit.hpp"

namespace tessaphon::engine {

std::expected<std::uint64_t, std::string> add_demo_audio_track(
    const DemoContext& context, tssn::Session& session, std::string name,
    std::vector<std::vector<float>> channels, std::uint64_t start_bar, std::size_t colour) {
  const tssn::ChannelFormat format = tssn::format_for_channel_count(channels.size());
  audio::DecodedAudio audio;
  audio.buffer.planes = std::move(channels);
  audio.buffer.sample_rate = context.sample_rate;
  const auto source = conform_sample_rate(session, name, std::move(audio), std::nullopt, tssn::SourceFormat::Wav);
  if (!source) return std::unexpected(source.error());
  const auto track_id = tssn::add_track(session, tssn::TrackKind::Audio, format, name);
  if (!track_id) return std::unexpected(track_id.error());
  tssn::Track* track =
      session.tracks.find_if([&](const tssn::Track& t) { return t.id == *track_id; });
  track->color = tssn::kTrackPalette[colour % tssn::kTrackPalette.size()];
  const std::string clip_name = track->name;

  const auto bar = static_cast<std::int64_t>(
      std::min<std::uint64_t>(start_bar, std::numeric_limits<std::int64_t>::max() - 1));
  const std::int64_t start =
      time::bars_beats_to_samples(context.tempo, {bar + 1, 1, 0}, context.sample_rate);
  const auto clip_id = tssn::allocate_id(session);
  if (!clip_id) return std::unexpected(clip_id.error());
  const std::int64_t tail = base::trunc_to_i64(1.5 * context.second);
  const std::int64_t length = std::max<std::int64_t>(
      base::saturating_sub(context.end, base::saturating_add(start, tail)), 1);

  tssn::Clip clip;
  clip.id = *clip_id;
  clip.name = clip_name;
  clip.start = start;
  clip.length = length;
  clip.content.kind = tssn::ClipContent::Kind::Audio;
  clip.content.source = *source;
  clip.content.offset = start;  // the generated audio runs from the session start
  clip.fade_out = {base::trunc_to_i64(0.5 * context.second), tssn::FadeShape::SCurve, 0.0f};
  place_clip_on_track(session, *track_id, std::move(clip));
  return *track_id;
}

}  // namespace tessaphon::engine

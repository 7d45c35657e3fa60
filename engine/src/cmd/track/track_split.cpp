#include "tessaphon/engine/cmd/track/track_split.hpp"

#include <map>
#include <string>
#include <utility>
#include <vector>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "tessaphon/engine/core/arguments.hpp"
#include "tessaphon/engine/core/engine.hpp"
#include "tessaphon/engine/io/audio_sources.hpp"
#include "tessaphon/engine/session/default_inputs.hpp"
#include "tessaphon/tssn/session_edit.hpp"

namespace tessaphon::engine {

namespace {

constexpr std::string_view kSplitCommand = "track.split_into_mono";

std::string channel_suffix(tssn::ChannelFormat format, std::uint32_t channel) {
  if (format.variant == tssn::ChannelVariant::Stereo) return channel == 0 ? "L" : "R";
  return std::to_string(channel + 1);
}

// What one split has copied so far: each (source, channel) once, and the frames in all.
struct SplitCopies {
  std::map<std::pair<std::uint64_t, std::uint32_t>, std::uint64_t> sources;
  std::uint64_t frames = 0;
};

// The source the copy of `clip` on the mono track of `channel` plays.
std::expected<std::uint64_t, CommandError> channel_source(tssn::Session& session, SplitCopies& copies,
                                                          const tssn::Clip& clip, std::uint32_t channel,
                                                          std::string_view suffix) {
  const std::uint64_t source = clip.content.source;
  const auto audio = session.source_audio.find(source);
  if (audio == session.source_audio.end() || !audio->second)
    return std::unexpected(track_error(kSplitCommand, "audio unavailable for clip `" + clip.name + "`"));
  const auto channels = audio->second->channels.size();
  if (channels == 0) return std::unexpected(track_error(kSplitCommand, "audio has no channels for clip `" + clip.name + "`"));
  if (channels == 1) return source;
  const auto picked = static_cast<std::uint32_t>(channel % channels);
  if (const auto known = copies.sources.find({source, picked}); known != copies.sources.end()) return known->second;

  const std::vector<float>& samples = audio->second->channels[picked];
  copies.frames += samples.size();
  if (copies.frames > kSplitFrameLimit) return std::unexpected(track_error(kSplitCommand, "split would copy too much audio"));
  const tssn::Source* record = nullptr;
  for (const tssn::Source& s : session.sources) {
    if (s.id == source) record = &s;
  }
  const std::string name = fmt::format("{}.{}.wav", record ? record->name : clip.name, suffix);
  const std::uint64_t reference = record ? record->time_reference : 0;
  audio::DecodedAudio one;
  one.buffer.planes.push_back(samples);
  one.buffer.sample_rate = session.sample_rate;
  const auto added = conform_sample_rate(session, name, std::move(one), std::nullopt, tssn::SourceFormat::Wav);
  if (!added) return std::unexpected(track_error(kSplitCommand, added.error()));
  for (tssn::Source& s : session.sources) {
    if (s.id == *added) s.time_reference = reference;
  }
  copies.sources.emplace(std::pair{source, picked}, *added);
  return *added;
}

}  // namespace

TrackOutcome track_split_into_mono_command(Engine& engine, const Json& params) {
  const auto targets = resolve_tracks(engine, kSplitCommand, params);
  if (!targets) return std::unexpected(targets.error());
  tssn::Session& session = engine.session_mut();
  SplitCopies copies;
  std::vector<std::uint64_t> created;
  for (const std::uint64_t id : *targets) {
    const auto at = track_position(std::as_const(session.tracks), id);
    if (!at) continue;
    const tssn::Track source = std::as_const(session.tracks)[*at];
    if (source.kind != tssn::TrackKind::Audio || source.format.variant == tssn::ChannelVariant::Mono) continue;
    const std::uint32_t channels = input_channel_count(source.format);
    for (std::uint32_t channel = 0; channel < channels; ++channel) {
      const std::string suffix = channel_suffix(source.format, channel);
      const auto added = tssn::add_track(session, tssn::TrackKind::Audio, {tssn::ChannelVariant::Mono},
                                         fmt::format("{}.{}", source.name, suffix));
      if (!added) return std::unexpected(track_error(kSplitCommand, added.error()));
      assign_default_input(session, *added);
      std::vector<tssn::Clip> clips;
      if (source.active_playlist < source.playlists.size()) clips = source.playlists[source.active_playlist].clips;
      for (tssn::Clip& clip : clips) {
        const auto clip_id = tssn::allocate_id(session);
        if (!clip_id) return std::unexpected(track_error(kSplitCommand, clip_id.error()));
        clip.id = *clip_id;
        if (clip.content.kind == tssn::ClipContent::Kind::Audio) {
          const auto picked = channel_source(session, copies, clip, channel, suffix);
          if (!picked) return std::unexpected(picked.error());
          clip.content.source = *picked;
        }
        clip.name = fmt::format("{}.{}", clip.name, suffix);
      }
      tssn::Track& track = *session.tracks.find_if([&](const tssn::Track& t) { return t.id == *added; });
      track.mixer.pan = {channel == 0 ? -1.0f : 1.0f};
      track.playlists[track.active_playlist].clips = std::move(clips);
      created.push_back(*added);
    }
  }
  Json answer = Json::object();
  add_field(answer, "tracks", std::span<const std::uint64_t>(created));
  return answer;
}

TrackOutcome track_create_click_command(Engine& engine, const Json&) {
  tssn::Session& session = engine.session_mut();
  const auto added = tssn::add_track(session, tssn::TrackKind::Aux, {tssn::ChannelVariant::Mono}, "Click");
  if (!added) return std::unexpected(track_error("track.create_click", added.error()));
  session.tracks.find_if([&](const tssn::Track& t) { return t.id == *added; })->comments = "click";
  session.edit.click = true;
  Json answer = Json::object();
  add_field(answer, "track", *added);
  return answer;
}

}  // namespace tessaphon::engine

#include "tessaphon/engine/cmd/edit/audio_as_midi.hpp"

#include <algorithm>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tessaphon/base/numeric.hpp"
#include "tessaphon/dsp/offline/pitch_tracking.hpp"
#include "tessaphon/engine/core/arguments.hpp"
#include "tessaphon/engine/core/engine.hpp"
#include "tessaphon/engine/edit/clipboard.hpp"
#include "tessaphon/engine/edit/timeline_edit.hpp"
#include "tessaphon/engine/session/active_clips.hpp"
#include "tessaphon/mix/offline_mixdown.hpp"
#include "tessaphon/time/tempo_map.hpp"
#include "tessaphon/tssn/session_edit.hpp"
#include "tessaphon/tssn/snapping.hpp"

namespace tessaphon::engine {

namespace {

constexpr std::string_view kAudioAsMidiCommand = "edit.copy_audio_as_midi";

std::vector<float> mono_mix(const std::vector<std::vector<float>>& channels) {
  if (channels.empty()) return {};
  std::vector<float> mono(channels.front().size(), 0.0f);
  for (std::size_t i = 0; i < mono.size(); ++i) {
    float sum = 0.0f;
    for (const auto& channel : channels) sum += i < channel.size() ? channel[i] : 0.0f;
    mono[i] = sum / static_cast<float>(channels.size());
  }
  return mono;
}

}  // namespace

std::expected<Json, CommandError> edit_copy_audio_as_midi_command(Engine& engine, const Json& params) {
  const auto tracks = resolve_tracks(engine, kAudioAsMidiCommand, params);
  if (!tracks) return std::unexpected(tracks.error());
  const auto range = resolve_range(engine, kAudioAsMidiCommand, params);
  if (!range) return std::unexpected(range.error());
  const auto refuse = [](const char* text) {
    return std::unexpected(CommandError::bad_parameters(std::string(kAudioAsMidiCommand), text));
  };
  if (range->start >= range->end) return refuse("select some audio first");
  const tssn::Session& session = engine.session();
  const tssn::Track* track = tssn::find_track(session.tracks, tracks->front());
  if (track == nullptr || track->kind != tssn::TrackKind::Audio) return refuse("select audio on an audio track");

  // Nothing is analysed further than a second past the track's last clip.
  std::int64_t material_end = 0;
  for (const tssn::Clip& clip : active_clips(*track)) material_end = std::max(material_end, clip_end(clip));
  const std::int64_t limit = base::saturating_add(material_end, session.sample_rate);
  const std::int64_t first = std::min(std::max<std::int64_t>(range->start, 0), limit);
  const std::int64_t last = std::max(first, std::min(range->end, limit));

  const auto rendered = mix::render_track_offline(session, track->id, first, last);
  const auto detected = dsp::track_pitch_notes(mono_mix(rendered), static_cast<float>(session.sample_rate));
  const std::int64_t first_tick = time::samples_to_tick(session.tempo, first, session.sample_rate);
  tssn::Clip clip = new_midi_clip(0, "Audio as MIDI", 0, last - first);
  for (const dsp::DetectedNote& found : detected) {
    const std::int64_t on = time::samples_to_tick(session.tempo, base::saturating_add(first, found.start), session.sample_rate);
    const std::int64_t off = time::samples_to_tick(session.tempo, base::saturating_add(first, found.end), session.sample_rate);
    clip.content.sequence.notes.push_back({found.note, found.velocity, 64, 0, std::max<std::int64_t>(on - first_tick, 0),
                                           std::max<std::int64_t>(off - on, 1)});
  }
  midi::sequence_sort_events(clip.content.sequence);
  const std::uint64_t count = clip.content.sequence.notes.size();

  Clipboard board;
  board.clips.push_back({std::move(clip)});
  board.automation.emplace_back();
  board.length = last - first;
  board.grid_offset = base::saturating_sub(first, tssn::snap_to_grid_ex(session, first, {}));
  engine.clipboard = std::move(board);
  Json result = Json::object();
  add_field(result, "length", last - first);
  add_field(result, "notes", count);
  return result;
}

}  // namespace tessaphon::engine

#include "tessaphon/engine/io/midi_files.hpp"

#include <algorithm>
#include <limits>
#include <string>
#include <utility>

#include <fmt/core.h>

#include "tessaphon/base/numeric.hpp"
#include "tessaphon/engine/core/engine.hpp"
#include "tessaphon/engine/edit/timeline_edit.hpp"
#include "tessaphon/midi/smf.hpp"
#include "tessaphon/tssn/session_edit.hpp"

namespace tessaphon::engine {

namespace {

bool holds_midi_kind(const tssn::Track& track) {
  return track.kind == tssn::TrackKind::Midi || track.kind == tssn::TrackKind::Instrument;
}

// The track's MIDI on the session's tick line: every unmuted MIDI clip of the active playlist,
// its events moved by the clip's start tick.
midi::Sequence track_sequence(const tssn::Session& session, const tssn::Track& track) {
  midi::Sequence merged;
  if (track.active_playlist >= track.playlists.size()) return merged;
  for (const tssn::Clip& clip : track.playlists[track.active_playlist].clips) {
    if (clip.muted || clip.content.kind != tssn::ClipContent::Kind::Midi) continue;
    const std::int64_t offset = time::samples_to_tick(session.tempo, clip.start, session.sample_rate);
    for (midi::Note note : clip.content.sequence.notes) {
      note.start = base::saturating_add(note.start, offset);
      merged.notes.push_back(note);
    }
    for (midi::CtrlEvent event : clip.content.sequence.ctrls) {
      event.tick = base::saturating_add(event.tick, offset);
      merged.ctrls.push_back(event);
    }
    for (midi::SysExEvent event : clip.content.sequence.sysex) {
      event.tick = base::saturating_add(event.tick, offset);
      merged.sysex.push_back(std::move(event));
    }
  }
  midi::sequence_sort_events(merged);
  return merged;
}

bool holds_events(const midi::Sequence& sequence) {
  return !sequence.notes.empty() || !sequence.ctrls.empty() || !sequence.sysex.empty();
}

}  // namespace

std::expected<std::vector<std::uint8_t>, CommandError> export_midi_file(
    const tssn::Session& session, const std::optional<std::vector<std::uint64_t>>& tracks) {
  midi::SmfFile file;
  for (const auto& tempo : session.tempo.tempos) file.tempos.push_back({tempo.tick, tempo.bpm});
  for (const auto& meter : session.tempo.meters) {
    file.meters.push_back({meter.tick, static_cast<std::uint8_t>(std::min<std::uint32_t>(meter.numerator, 255)),
                           static_cast<std::uint8_t>(std::min<std::uint32_t>(meter.denominator, 128))});
  }
  bool any_events = false;
  for (const tssn::Track& track : session.tracks) {
    if (!holds_midi_kind(track)) continue;
    if (tracks && std::find(tracks->begin(), tracks->end(), track.id) == tracks->end()) continue;
    midi::Sequence sequence = track_sequence(session, track);
    any_events = any_events || holds_events(sequence);
    file.tracks.push_back({track.name, std::move(sequence)});
  }
  if (tracks && !any_events)
    return std::unexpected(CommandError::bad_parameters("file.export_midi", "none of the requested tracks hold MIDI"));
  auto bytes = midi::write_smf(file);
  if (!bytes) return std::unexpected(CommandError::failed(midi::smf_error_message(bytes.error())));
  return std::move(*bytes);
}

std::expected<std::vector<std::uint64_t>, CommandError> import_midi_file(Engine& engine,
                                                                         std::span<const std::uint8_t> bytes,
                                                                         std::optional<std::int64_t> at,
                                                                         bool take_tempo) {
  auto read = midi::read_smf(bytes);
  if (!read) return std::unexpected(CommandError::failed("MIDI file: " + midi::smf_error_message(read.error())));
  tssn::Session& session = engine.session_mut();
  if (take_tempo && !read->file.tempos.empty()) {
    session.tempo.tempos.edit([&](std::vector<time::TempoEvent>& events) {
      events.clear();
      for (const auto& tempo : read->file.tempos) events.push_back({tempo.tick, tempo.bpm});
    });
  }
  if (take_tempo && !read->file.meters.empty()) {
    session.tempo.meters.edit([&](std::vector<time::MeterEvent>& events) {
      events.clear();
      for (const auto& meter : read->file.meters) events.push_back({meter.tick, meter.numerator, meter.denominator});
    });
  }
  if (take_tempo) time::normalise_tempo_map(session.tempo);
  const std::int64_t start = std::max<std::int64_t>(at.value_or(0), 0);
  const std::int64_t start_tick = time::samples_to_tick(session.tempo, start, session.sample_rate);
  std::vector<std::uint64_t> created;
  for (midi::SmfTrack& file_track : read->file.tracks) {
    if (!holds_events(file_track.sequence)) continue;
    const std::string name = file_track.name.empty() ? std::string("MIDI") : file_track.name;
    auto track = tssn::add_track(session, tssn::TrackKind::Midi, tssn::ChannelFormat{tssn::ChannelVariant::Stereo, 0}, name);
    if (!track) return std::unexpected(CommandError::failed(track.error()));
    auto clip_id = tssn::allocate_id(session);
    if (!clip_id) return std::unexpected(CommandError::failed(clip_id.error()));
    const std::int64_t end_tick = base::saturating_add(start_tick, midi::sequence_end_tick(file_track.sequence));
    const std::int64_t end = time::tick_to_samples(session.tempo, end_tick, session.sample_rate);
    tssn::Clip clip;
    clip.id = *clip_id;
    clip.name = name;
    clip.start = start;
    clip.length = std::max<std::int64_t>(base::saturating_sub(end, start), 1);
    clip.content.kind = tssn::ClipContent::Kind::Midi;
    clip.content.sequence = std::move(file_track.sequence);
    place_clip_on_track(session, *track, std::move(clip));
    created.push_back(*track);
  }
  return created;
}

}  // namespace tessaphon::engine

// Note editing on one MIDI clip. Indices given to a command count in the note order before it;
// indices it answers with count in the order after it has sorted the notes again.
#include "tessaphon/engine/cmd/midi/midi_note_commands.hpp"

#include "tessaphon/engine/cmd/event/midi_event_commands.hpp"

#include <algorithm>
#include <set>
#include <string>
#include <utility>

#include <nlohmann/json.hpp>

#include "tessaphon/base/numeric.hpp"
#include "tessaphon/engine/core/arguments.hpp"
#include "tessaphon/engine/core/engine.hpp"
#include "tessaphon/engine/core/target_gathering.hpp"
#include "tessaphon/engine/edit/timeline_edit.hpp"
#include "tessaphon/engine/inspect/record_json.hpp"
#include "tessaphon/time/grid.hpp"
#include "tessaphon/tssn/session_edit.hpp"

namespace tessaphon::engine {

namespace {

CommandError midi_refusal(std::string_view command, std::string sentence) {
  return CommandError::bad_parameters(std::string(command), std::move(sentence));
}

// The clip `id` of an active playlist: its sequence, or the refusal for a missing clip or one
// without MIDI. Only the clip's own track and playlist are taken for writing.
std::expected<midi::Sequence*, CommandError> note_clip(Engine& engine, std::string_view command,
                                                       std::uint64_t id) {
  tssn::Clip* clip = tssn::find_active_clip(engine.session_mut(), id);
  if (clip == nullptr) return std::unexpected(midi_refusal(command, "no such clip"));
  if (clip->content.kind != tssn::ClipContent::Kind::Midi) {
    return std::unexpected(midi_refusal(command, "not a MIDI clip"));
  }
  return &clip->content.sequence;
}

std::uint8_t clamped_byte(std::int64_t value, std::int64_t least, std::int64_t greatest) {
  return static_cast<std::uint8_t>(std::clamp(value, least, greatest));
}

// The index of the first note equal to `note` in every field.
std::uint64_t index_of(const midi::Sequence& sequence, const midi::Note& note) {
  const auto at = std::find(sequence.notes.begin(), sequence.notes.end(), note);
  return static_cast<std::uint64_t>(at - sequence.notes.begin());
}

// The non-negative integer elements of `indices` when it is a list, repeats kept.
std::vector<std::uint64_t> index_list(const Json& params) {
  const Json* given = param_get(params, "indices");
  if (given == nullptr || !given->is_array()) return {};
  std::vector<std::uint64_t> indices;
  for (const auto& element : *given) {
    if (const auto index = json_id(element)) indices.push_back(*index);
  }
  return indices;
}

// A field an edit changes only when its argument is a JSON integer.
std::optional<std::int64_t> integer_field(const Json& params, std::string_view key) {
  const Json* value = param_get(params, key);
  if (value == nullptr || !value->is_number_integer()) return std::nullopt;
  if (value->is_number_unsigned() && value->get<std::uint64_t>() > std::uint64_t{INT64_MAX}) return std::nullopt;
  return value->get<std::int64_t>();
}

}  // namespace

MidiOutcome midi_notes_command(Engine& engine, const Json& params) {
  constexpr std::string_view kCommand = "midi.notes";
  const auto id = require_clip_id(params, kCommand);
  if (!id) return std::unexpected(id.error());
  const auto found = tssn::find_clip_by_id(engine.session(), *id);
  if (!found || found->clip->content.kind != tssn::ClipContent::Kind::Midi)
    return std::unexpected(midi_refusal(kCommand, "not a MIDI clip"));
  Json notes = Json::array();
  for (const auto& note : found->clip->content.sequence.notes) notes.push_back(to_json_value(note));
  Json result = Json::object();
  add_field(result, "notes", std::move(notes));
  return result;
}

MidiOutcome midi_new_clip_command(Engine& engine, const Json& params) {
  constexpr std::string_view kCommand = "midi.new_clip";
  const auto tracks = resolve_tracks(engine, kCommand, params);
  if (!tracks) return std::unexpected(tracks.error());
  const std::uint64_t track_id = tracks->front();
  const auto* track = tssn::find_track(engine.session().tracks, track_id);
  if (track == nullptr || (track->kind != tssn::TrackKind::Midi && track->kind != tssn::TrackKind::Instrument))
    return std::unexpected(midi_refusal(kCommand, "not a MIDI or instrument track"));
  const auto range = resolve_range(engine, kCommand, params);
  if (!range) return std::unexpected(range.error());
  std::int64_t start = range->start, end = range->end;
  if (start >= end) {
    // An empty range makes a clip of the bar that holds it.
    const auto& s = engine.session();
    const time::GridValue bar = time::GridNote{time::NoteValue::Bar, false, false};
    const std::int64_t line = time::grid_floor(bar, start, s.sample_rate, s.tempo, s.frame_rate);
    const std::int64_t next = time::grid_next(bar, line, s.sample_rate, s.tempo, s.frame_rate);
    start = std::min(line, next);
    end = std::max(line, next);
  }
  const std::string name = track->name;
  auto& session = engine.session_mut();
  auto id = tssn::allocate_id(session);
  if (!id) return std::unexpected(CommandError::failed(id.error()));
  place_clip_on_track(session, track_id, new_midi_clip(*id, name, start, base::saturating_sub(end, start)));
  Json result = Json::object();
  add_field(result, "clip", *id);
  add_field(result, "end", end);
  add_field(result, "start", start);
  return result;
}

MidiOutcome midi_note_add_command(Engine& engine, const Json& params) {
  constexpr std::string_view kCommand = "midi.note_add";
  const auto id = require_clip_id(params, kCommand);
  if (!id) return std::unexpected(id.error());
  midi::Note note;
  note.pitch = clamped_byte(param_i64_or(params, "pitch", 60), 0, 127);
  note.velocity = clamped_byte(param_i64_or(params, "velocity", 100), 1, 127);
  note.channel = clamped_byte(param_i64_or(params, "channel", 0), 0, 15);
  note.release_velocity = 64;
  note.start = std::max<std::int64_t>(param_i64_or(params, "start_ticks", 0), 0);
  note.length = std::max<std::int64_t>(param_i64_or(params, "length_ticks", 480), 1);
  const auto sequence = note_clip(engine, kCommand, *id);
  if (!sequence) return std::unexpected(sequence.error());
  auto& notes = **sequence;
  notes.notes.push_back(note);
  midi::sequence_sort_events(notes);
  Json result = Json::object();
  add_field(result, "index", index_of(notes, note));
  add_field(result, "notes", static_cast<std::uint64_t>(notes.notes.size()));
  return result;
}

MidiOutcome midi_note_edit_command(Engine& engine, const Json& params) {
  constexpr std::string_view kCommand = "midi.note_edit";
  const auto id = require_clip_id(params, kCommand);
  if (!id) return std::unexpected(id.error());
  const Json* index_arg = param_get(params, "index");
  const auto index = index_arg != nullptr ? json_id(*index_arg) : std::nullopt;
  if (!index) return std::unexpected(midi_refusal(kCommand, "`index` required"));
  const auto sequence = note_clip(engine, kCommand, *id);
  if (!sequence) return std::unexpected(sequence.error());
  auto& notes = **sequence;
  if (*index >= notes.notes.size()) return std::unexpected(midi_refusal(kCommand, "index out of range"));
  auto& note = notes.notes[*index];
  if (const auto v = integer_field(params, "pitch")) note.pitch = clamped_byte(*v, 0, 127);
  if (const auto v = integer_field(params, "start_ticks")) note.start = std::max<std::int64_t>(*v, 0);
  if (const auto v = integer_field(params, "length_ticks")) note.length = std::max<std::int64_t>(*v, 1);
  if (const auto v = integer_field(params, "velocity")) note.velocity = clamped_byte(*v, 1, 127);
  const midi::Note edited = note;
  midi::sequence_sort_events(notes);
  Json result = Json::object();
  add_field(result, "index", index_of(notes, edited));
  add_field(result, "note", to_json_value(edited));
  return result;
}

MidiOutcome midi_note_delete_command(Engine& engine, const Json& params) {
  constexpr std::string_view kCommand = "midi.note_delete";
  const auto id = require_clip_id(params, kCommand);
  if (!id) return std::unexpected(id.error());
  const auto listed = index_list(params);
  const std::set<std::uint64_t> doomed(listed.begin(), listed.end());
  const auto sequence = note_clip(engine, kCommand, *id);
  if (!sequence) return std::unexpected(sequence.error());
  auto& notes = (*sequence)->notes;
  std::vector<midi::Note> kept;
  kept.reserve(notes.size());
  for (std::size_t i = 0; i < notes.size(); ++i) {
    if (!doomed.contains(i)) kept.push_back(notes[i]);
  }
  const std::uint64_t deleted = notes.size() - kept.size();
  notes = std::move(kept);
  Json result = Json::object();
  add_field(result, "deleted", deleted);
  return result;
}

MidiOutcome midi_notes_move_command(Engine& engine, const Json& params) {
  constexpr std::string_view kCommand = "midi.notes_move";
  const auto id = require_clip_id(params, kCommand);
  if (!id) return std::unexpected(id.error());
  const auto listed = index_list(params);
  const std::set<std::uint64_t> chosen(listed.begin(), listed.end());
  const std::int64_t ticks = param_i64_or(params, "ticks", 0);
  const std::int64_t semitones = param_i64_or(params, "semitones", 0);
  const auto sequence = note_clip(engine, kCommand, *id);
  if (!sequence) return std::unexpected(sequence.error());
  auto& notes = **sequence;
  // No chosen note may move before the clip start; they move together.
  std::optional<std::int64_t> earliest;
  for (std::size_t i = 0; i < notes.notes.size(); ++i) {
    if (chosen.contains(i)) earliest = std::min(earliest.value_or(notes.notes[i].start), notes.notes[i].start);
  }
  const std::int64_t shift = earliest && *earliest > 0 ? std::max(ticks, -*earliest) : std::max<std::int64_t>(ticks, 0);
  std::vector<midi::Note> moved;
  for (std::size_t i = 0; i < notes.notes.size(); ++i) {
    if (!chosen.contains(i)) continue;
    auto& note = notes.notes[i];
    note.start = std::max<std::int64_t>(base::saturating_add(note.start, shift), 0);
    note.pitch = clamped_byte(base::saturating_add(note.pitch, semitones), 0, 127);
    moved.push_back(note);
  }
  midi::sequence_sort_events(notes);
  std::vector<bool> taken(notes.notes.size(), false);
  std::vector<std::uint64_t> indices;
  for (const auto& copy : moved) {
    for (std::size_t i = 0; i < notes.notes.size(); ++i) {
      if (!taken[i] && notes.notes[i] == copy) {
        taken[i] = true;
        indices.push_back(i);
        break;
      }
    }
  }
  std::sort(indices.begin(), indices.end());
  Json result = Json::object();
  add_field(result, "indices", std::span<const std::uint64_t>(indices));
  add_field(result, "moved", static_cast<std::uint64_t>(listed.size()));
  return result;
}

}  // namespace tessaphon::engine

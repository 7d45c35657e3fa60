// MIDI event operations. Targets that are missing or hold no MIDI are skipped: an operation over
// a mixed selection changes the MIDI clips in it and leaves the rest alone.
#include "tessaphon/engine/cmd/event/midi_event_commands.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include <nlohmann/json.hpp>

#include "tessaphon/base/utf8.hpp"
#include "tessaphon/engine/core/arguments.hpp"
#include "tessaphon/engine/core/command_values.hpp"
#include "tessaphon/engine/core/engine.hpp"
#include "tessaphon/engine/core/target_gathering.hpp"
#include "tessaphon/mix/midi_event_ops.hpp"
#include "tessaphon/tssn/session_edit.hpp"

namespace tessaphon::engine {

namespace {

// A fraction 0..1 from a percentage argument; `absent` when it is not given, `unreadable` when it
// is given but is not a finite number.
float percent_fraction(const Json& params, std::string_view key, float absent, float unreadable) {
  const Json* value = param_get(params, key);
  if (value == nullptr) return absent;
  const auto number = finite_param_number(*value);
  if (!number) return unreadable;
  return static_cast<float>(std::clamp(*number / 100.0, 0.0, 1.0));
}

bool is_json_integer(const Json* value) { return value != nullptr && value->is_number_integer(); }

// Runs `change` on the notes of every target MIDI clip, sorts each and gives the note count.
template <class Change>
std::size_t change_target_notes(Engine& engine, const Json& params, Change&& change) {
  const auto ids = resolve_clips(engine, params);
  auto& session = engine.session_mut();
  std::size_t notes = 0;
  for (const auto id : ids) {
    auto* sequence = find_midi_sequence(session, id);
    if (sequence == nullptr) continue;
    change(*sequence);
    midi::sequence_sort_events(*sequence);
    notes += sequence->notes.size();
  }
  return notes;
}

Json notes_result(std::size_t notes) {
  Json result = Json::object();
  add_field(result, "notes", static_cast<std::uint64_t>(notes));
  return result;
}

}  // namespace

midi::Sequence* find_midi_sequence(tssn::Session& session, std::uint64_t id) {
  tssn::Clip* clip = tssn::find_active_clip(session, id);
  if (clip == nullptr || clip->content.kind != tssn::ClipContent::Kind::Midi) return nullptr;
  return &clip->content.sequence;
}

std::int64_t quantize_grid_ticks(const Json* grid) {
  constexpr std::int64_t kDefault = 240;
  if (grid == nullptr) return kDefault;
  if (grid->is_string()) {
    static constexpr std::pair<std::string_view, std::int64_t> kNamed[] = {
        {"1", 3840},  {"1/1", 3840}, {"bar", 3840}, {"1/2", 1920},  {"1/4", 960}, {"1/8", 480},
        {"1/4t", 640}, {"1/8t", 320}, {"1/32", 120}, {"1/64", 60}, {"1/16t", 160}};
    const auto text = base::trim_unicode_whitespace(grid->get_ref<const std::string&>());
    for (const auto& [name, ticks] : kNamed) {
      if (text == name) return ticks;
    }
    return kDefault;
  }
  if (grid->is_number_unsigned()) return std::clamp<std::uint64_t>(grid->get<std::uint64_t>(), 1, 15360);
  if (grid->is_number_integer()) return std::clamp<std::int64_t>(grid->get<std::int64_t>(), 1, 15360);
  return kDefault;
}

EventOutcome event_quantize_command(Engine& engine, const Json& params) {
  mix::QuantizeOptions options;
  options.grid_ticks = quantize_grid_ticks(param_get(params, "grid"));
  options.strength = percent_fraction(params, "strength", 1.0f, 1.0f);
  options.swing = percent_fraction(params, "swing", 0.0f, 0.0f);
  return notes_result(change_target_notes(
      engine, params, [&](midi::Sequence& s) { mix::quantize_notes(s.notes, options); }));
}

EventOutcome event_transpose_command(Engine& engine, const Json& params) {
  const std::int64_t semitones = std::clamp<std::int64_t>(param_i64_or(params, "semitones", 0), -127, 127);
  return notes_result(change_target_notes(engine, params, [&](midi::Sequence& s) {
    for (auto& note : s.notes)
      note.pitch = static_cast<std::uint8_t>(std::clamp<std::int64_t>(note.pitch + semitones, 0, 127));
  }));
}

EventOutcome event_change_velocity_command(Engine& engine, const Json& params) {
  mix::VelocityChange change;
  const Json* set = param_get(params, "set");
  const Json* add = param_get(params, "add");
  const Json* scale = param_get(params, "scale");
  if (set != nullptr && json_id(*set)) {
    change = mix::VelocitySet{static_cast<std::uint8_t>(std::min<std::uint64_t>(*json_id(*set), 127))};
  } else if (is_json_integer(add)) {
    change = mix::VelocityAdd{static_cast<std::int32_t>(std::clamp<std::int64_t>(param_i64_or(params, "add", 0), -127, 127))};
  } else if (scale != nullptr && scale->is_number()) {
    const double factor = finite_param_number(*scale).value_or(std::nan(""));
    change = mix::VelocityScale{static_cast<float>(std::isfinite(factor) ? std::clamp(factor, 0.0, 10.0) : factor)};
  } else {
    const auto bound = [&](std::string_view key, std::int64_t fallback) {
      return static_cast<std::uint8_t>(std::clamp<std::int64_t>(param_i64_or(params, key, fallback), 1, 127));
    };
    change = mix::VelocityLimit{bound("min", 1), bound("max", 127)};
  }
  return notes_result(change_target_notes(
      engine, params, [&](midi::Sequence& s) { mix::change_note_velocities(s.notes, change); }));
}

EventOutcome event_change_duration_command(Engine& engine, const Json& params) {
  mix::DurationChange change;
  const Json* scale = param_get(params, "scale");
  if (is_json_integer(param_get(params, "set"))) {
    change = mix::DurationSet{param_i64_or(params, "set", 1)};
  } else if (is_json_integer(param_get(params, "add"))) {
    change = mix::DurationAdd{param_i64_or(params, "add", 0)};
  } else if (scale != nullptr && scale->is_number()) {
    const double factor = finite_param_number(*scale).value_or(std::nan(""));
    change = mix::DurationScale{static_cast<float>(std::isfinite(factor) ? std::clamp(factor, 0.01, 100.0) : factor)};
  } else {
    change = mix::DurationLegato{std::max<std::int64_t>(param_i64_or(params, "legato", 0), 0)};
  }
  return notes_result(change_target_notes(
      engine, params, [&](midi::Sequence& s) { mix::change_note_durations(s.notes, change); }));
}

EventOutcome event_remove_duplicate_notes_command(Engine& engine, const Json& params) {
  std::size_t removed = 0;
  (void)change_target_notes(engine, params,
                            [&](midi::Sequence& s) { removed += midi::sequence_remove_duplicates(s); });
  Json result = Json::object();
  add_field(result, "removed", static_cast<std::uint64_t>(removed));
  return result;
}

EventOutcome event_all_notes_off_command(Engine& engine, const Json&) {
  engine.transport_requests.push_back({TransportRequestKind::AllNotesOff, 0});
  return Json::object();
}

EventOutcome event_midi_note_command(Engine& engine, const Json& params) {
  constexpr std::string_view kCommand = "event.midi_note";
  const auto ids = resolve_clips(engine, params);
  if (ids.empty()) return std::unexpected(CommandError::bad_parameters(std::string(kCommand), "`clip` required"));
  midi::Note note;
  note.pitch = static_cast<std::uint8_t>(std::clamp<std::int64_t>(param_i64_or(params, "pitch", 60), 0, 127));
  note.velocity = static_cast<std::uint8_t>(std::clamp<std::int64_t>(param_i64_or(params, "velocity", 100), 1, 127));
  note.channel = static_cast<std::uint8_t>(std::clamp<std::int64_t>(param_i64_or(params, "channel", 0), 0, 15));
  note.release_velocity = 64;
  note.start = std::max<std::int64_t>(param_i64_or(params, "start_ticks", 0), 0);
  note.length = std::max<std::int64_t>(param_i64_or(params, "length_ticks", 960), 1);
  auto* sequence = find_midi_sequence(engine.session_mut(), ids.front());
  if (sequence == nullptr) return std::unexpected(CommandError::bad_parameters(std::string(kCommand), "not a MIDI clip"));
  sequence->notes.push_back(note);
  midi::sequence_sort_events(*sequence);
  return notes_result(sequence->notes.size());
}

}  // namespace tessaphon::engine

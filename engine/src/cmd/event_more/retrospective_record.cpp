// Retrospective record: captured notes become a MIDI clip from the bar of the first note, with
// the notes as played kept as its original performance and input quantize applied when on.
#include "tessaphon/engine/cmd/event_more/retrospective_record.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tessaphon/base/numeric.hpp"
#include "tessaphon/engine/cmd/event_more/step_input.hpp"
#include "tessaphon/engine/core/arguments.hpp"
#include "tessaphon/engine/core/engine.hpp"
#include "tessaphon/engine/edit/timeline_edit.hpp"
#include "tessaphon/mix/midi_event_ops.hpp"
#include "tessaphon/tssn/session_edit.hpp"

namespace tessaphon::engine {

namespace {

constexpr std::string_view kRetroCommand = "event.retrospective_record";
constexpr std::size_t kRetroNoteLimit = 100'000;
constexpr std::int64_t kRetroLongestNote = 983'040;
constexpr std::int64_t kRetroSampleLimit = std::int64_t{1} << 40;

std::uint8_t retro_byte(const Json& note, std::string_view key, std::int64_t fallback, std::int64_t least,
                        std::int64_t greatest) {
  return static_cast<std::uint8_t>(std::clamp(param_i64_or(note, key, fallback), least, greatest));
}

// The stored input quantize settings as the quantizer takes them; none when it is off.
std::optional<mix::QuantizeOptions> input_quantize_options(const tssn::EditState& edit) {
  if (!edit.flags.contains("midi.input_quantize")) return std::nullopt;
  const auto stored = [&](std::string_view key) -> std::optional<double> {
    const auto at = edit.values.find(key);
    if (at == edit.values.end() || !std::isfinite(at->second)) return std::nullopt;
    return at->second;
  };
  mix::QuantizeOptions options;
  const auto grid = stored("midi.input_quantize.grid_ticks");
  options.grid_ticks = grid ? std::clamp<std::int64_t>(static_cast<std::int64_t>(std::trunc(*grid)), 1, 15360) : 240;
  options.strength = static_cast<float>(std::clamp(stored("midi.input_quantize.strength").value_or(100.0) / 100.0, 0.0, 1.0));
  options.swing = static_cast<float>(std::clamp(stored("midi.input_quantize.swing").value_or(0.0) / 100.0, 0.0, 1.0));
  return options;
}

}  // namespace

EventMoreOutcome event_retrospective_record_command(Engine& engine, const Json& params) {
  const Json* captured = param_get(params, "notes");
  Json nothing = Json::object();
  add_field(nothing, "recorded", std::uint64_t{0});
  if (captured == nullptr || !captured->is_array() || captured->empty()) return nothing;
  const auto track_id = resolve_midi_track(engine, kRetroCommand, params);
  if (!track_id) return std::unexpected(track_id.error());
  const auto& reading = engine.session();
  const std::int64_t ceiling = std::max<std::int64_t>(
      base::saturating_sub(time::samples_to_tick(reading.tempo, kRetroSampleLimit, reading.sample_rate), kRetroLongestNote), 0);

  std::vector<midi::Note> notes;
  const std::size_t count = std::min(captured->size(), kRetroNoteLimit);
  for (std::size_t i = 0; i < count; ++i) {
    const Json& element = (*captured)[i];
    const Json* start_ticks = element.is_object() ? param_get(element, "start_ticks") : nullptr;
    const bool tick_given = start_ticks != nullptr && start_ticks->is_number_integer() &&
                            !(start_ticks->is_number_unsigned() && start_ticks->get<std::uint64_t>() > std::uint64_t{INT64_MAX});
    if (!element.is_object() || (!tick_given && param_get(element, "start") == nullptr))
      return std::unexpected(CommandError::bad_parameters(std::string(kRetroCommand), "each note needs `start` or `start_ticks`"));
    std::int64_t tick = 0;
    if (tick_given) {
      tick = std::max<std::int64_t>(start_ticks->get<std::int64_t>(), 0);
    } else {
      const auto position = parse_position_arg(engine, kRetroCommand, element, "start");
      if (!position) return std::unexpected(position.error());
      tick = time::samples_to_tick(reading.tempo, std::max<std::int64_t>(position->value_or(0), 0), reading.sample_rate);
    }
    midi::Note note;
    note.start = std::min(tick, ceiling);
    note.pitch = retro_byte(element, "pitch", 60, 0, 127);
    note.velocity = retro_byte(element, "velocity", 100, 1, 127);
    note.channel = retro_byte(element, "channel", 0, 0, 15);
    note.release_velocity = 64;
    note.length = std::clamp<std::int64_t>(param_i64_or(element, "length_ticks", 240), 1, kRetroLongestNote);
    notes.push_back(note);
  }

  std::int64_t earliest = notes.front().start, latest_end = 0;
  for (const auto& n : notes) {
    earliest = std::min(earliest, n.start);
    latest_end = std::max(latest_end, base::saturating_add(n.start, n.length));
  }
  const auto bar = time::bar_beat_at(reading.tempo, earliest).bar;
  const std::int64_t clip_tick = std::clamp<std::int64_t>(time::bar_start_tick(reading.tempo, bar), 0, earliest);
  midi::Sequence played;
  for (auto n : notes) {
    n.start -= clip_tick;
    played.notes.push_back(n);
  }
  midi::sequence_sort_events(played);
  midi::Sequence sequence = played;
  const auto quantize = input_quantize_options(reading.edit);
  if (quantize) {
    mix::quantize_notes(sequence.notes, *quantize);
    midi::sequence_sort_events(sequence);
  }
  const std::int64_t start = time::tick_to_samples(reading.tempo, clip_tick, reading.sample_rate);
  const std::int64_t end = std::min(time::tick_to_samples(reading.tempo, latest_end, reading.sample_rate), kRetroSampleLimit);
  const std::string name = tssn::find_track(reading.tracks, *track_id)->name;
  const std::uint64_t recorded = sequence.notes.size();

  auto& session = engine.session_mut();
  auto id = tssn::allocate_id(session);
  if (!id) return std::unexpected(CommandError::failed(id.error()));
  place_clip_on_track(session, *track_id,
                      new_midi_clip(*id, name, start, base::saturating_sub(end, start), std::move(sequence)));
  session.midi_originals.insert_or_assign(*id, std::move(played));
  Json result = Json::object();
  add_field(result, "clip", *id);
  add_field(result, "quantized", quantize.has_value());
  add_field(result, "recorded", recorded);
  return result;
}

}  // namespace tessaphon::engine

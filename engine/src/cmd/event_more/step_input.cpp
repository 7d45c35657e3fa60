// Step input. A step never reaches into the clip that follows on the playlist: a new clip stops
// at that clip's start, and a clip that grows stops there too (the note may sound past it).
#include "tessaphon/engine/cmd/event_more/step_input.hpp"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "tessaphon/base/numeric.hpp"
#include "tessaphon/base/utf8.hpp"
#include "tessaphon/engine/core/arguments.hpp"
#include "tessaphon/engine/core/engine.hpp"
#include "tessaphon/engine/edit/timeline_edit.hpp"
#include "tessaphon/tssn/session_edit.hpp"

namespace tessaphon::engine {

namespace {

constexpr std::string_view kStepCommand = "event.step_input";
constexpr std::int64_t kMostNoteTicks = 61440;  // sixteen whole notes
constexpr std::int64_t kStepPositionLimit = std::int64_t{1} << 40;

bool plays_midi(const tssn::Track& track) {
  return track.kind == tssn::TrackKind::Midi || track.kind == tssn::TrackKind::Instrument;
}

// An integer argument: integers as they are, finite fractions rounded half away from zero, the
// default for everything else.
std::int64_t step_integer(const Json& params, std::string_view key, std::int64_t fallback) {
  return param_i64_or(params, key, fallback);
}

std::vector<std::uint8_t> step_pitches(const Json& params) {
  if (const Json* list = param_get(params, "pitches"); list != nullptr && list->is_array()) {
    std::vector<std::uint8_t> pitches;
    for (const auto& element : *list) {
      if (!element.is_number_integer()) continue;
      if (element.is_number_unsigned()) {
        if (element.get<std::uint64_t>() > std::uint64_t{INT64_MAX}) continue;
        pitches.push_back(static_cast<std::uint8_t>(std::min<std::uint64_t>(element.get<std::uint64_t>(), 127)));
      } else {
        pitches.push_back(static_cast<std::uint8_t>(std::clamp<std::int64_t>(element.get<std::int64_t>(), 0, 127)));
      }
    }
    return pitches;
  }
  return {static_cast<std::uint8_t>(std::clamp<std::int64_t>(step_integer(params, "pitch", 60), 0, 127))};
}

struct StepTarget {
  std::optional<std::size_t> clip;  // index in the active playlist
  std::int64_t limit = 0;           // B: where the step may end on this playlist
};

// The MIDI clip holding `x`, else the one ending at it; and how far the step may reach before
// another clip begins.
StepTarget find_step_target(const std::vector<tssn::Clip>& clips, std::int64_t x, std::int64_t v) {
  StepTarget target;
  target.limit = v;
  std::optional<std::size_t> ending;
  for (std::size_t i = 0; i < clips.size(); ++i) {
    const auto& c = clips[i];
    if (c.content.kind != tssn::ClipContent::Kind::Midi) continue;
    const std::int64_t end = base::saturating_add(c.start, c.length);
    if (!target.clip && c.start <= x && x < end) target.clip = i;
    if (!ending && end == x) ending = i;
  }
  if (!target.clip) target.clip = ending;
  for (std::size_t i = 0; i < clips.size(); ++i) {
    if (target.clip && i == *target.clip) continue;
    if (clips[i].start > x && clips[i].start < target.limit) target.limit = clips[i].start;
  }
  return target;
}

}  // namespace

std::int64_t parse_note_ticks(const Json* value, std::int64_t fallback) {
  if (value == nullptr) return fallback;
  if (value->is_string()) {
    static constexpr std::pair<std::string_view, std::int64_t> kLengths[] = {
        {"1", 3840},   {"1/1", 3840}, {"bar", 3840}, {"1/2", 1920}, {"1/4", 960}, {"1/8", 480},
        {"1/4t", 640}, {"1/8t", 320}, {"1/16", 240}, {"1/32", 120}, {"1/64", 60}, {"1/16t", 160}};
    const auto text = base::trim_unicode_whitespace(value->get_ref<const std::string&>());
    for (const auto& [name, ticks] : kLengths) {
      if (text == name) return ticks;
    }
    return fallback;
  }
  if (value->is_number_integer()) {
    if (value->is_number_unsigned()) {
      if (value->get<std::uint64_t>() > std::uint64_t{INT64_MAX}) return std::clamp<std::int64_t>(fallback, 1, kMostNoteTicks);
      return std::min<std::uint64_t>(value->get<std::uint64_t>(), kMostNoteTicks);
    }
    return std::clamp<std::int64_t>(value->get<std::int64_t>(), 1, kMostNoteTicks);
  }
  if (value->is_number_float()) return std::clamp<std::int64_t>(fallback, 1, kMostNoteTicks);
  return fallback;
}

std::expected<std::uint64_t, CommandError> resolve_midi_track(const Engine& engine, std::string_view command,
                                                              const Json& params) {
  const auto named = resolve_track_arg(engine, command, params, "track");
  if (!named) return std::unexpected(named.error());
  const auto& tracks = engine.session().tracks;
  if (*named) {
    const auto* track = tssn::find_track(tracks, **named);
    if (track == nullptr || !plays_midi(*track))
      return std::unexpected(
          CommandError::bad_parameters(std::string(command), "`track` is not a MIDI or instrument track"));
    return **named;
  }
  for (const auto id : engine.session().edit.selected_tracks) {
    const auto* track = tssn::find_track(tracks, id);
    if (track != nullptr && plays_midi(*track)) return id;
  }
  return std::unexpected(CommandError::bad_parameters(std::string(command), "select a MIDI or instrument track"));
}

EventMoreOutcome event_step_input_command(Engine& engine, const Json& params) {
  const auto track_id = resolve_midi_track(engine, kStepCommand, params);
  if (!track_id) return std::unexpected(track_id.error());
  const std::int64_t duration = parse_note_ticks(param_get(params, "duration"), 480);
  const auto velocity = static_cast<std::uint8_t>(std::clamp<std::int64_t>(step_integer(params, "velocity", 100), 1, 127));
  const bool rest = param_bool_or(params, "rest", false);
  const std::vector<std::uint8_t> pitches = rest ? std::vector<std::uint8_t>{} : step_pitches(params);
  const bool advance = param_bool_or(params, "advance", true);

  auto& session = engine.session_mut();
  const std::int64_t x = std::max<std::int64_t>(session.edit.selection.start, 0);
  const std::int64_t tx = time::samples_to_tick(session.tempo, x, session.sample_rate);
  const std::int64_t v = time::tick_to_samples(session.tempo, base::saturating_add(tx, duration), session.sample_rate);

  const auto* reading = tssn::find_track(std::as_const(session.tracks), *track_id);
  const std::vector<tssn::Clip> none;
  const bool has_playlist = reading->active_playlist < reading->playlists.size();
  const auto& clips = has_playlist ? reading->playlists[reading->active_playlist].clips.get() : none;
  StepTarget target = find_step_target(clips, x, v);
  std::uint64_t clip_id = 0;
  if (target.clip) {
    clip_id = clips[*target.clip].id;
  } else {
    auto id = tssn::allocate_id(session);
    if (!id) return std::unexpected(CommandError::failed(id.error()));
    clip_id = *id;
    // The new clip stops where the next clip begins, so placing it cuts nothing away.
    place_clip_on_track(session, *track_id,
                        new_midi_clip(clip_id, reading->name, x, base::saturating_sub(std::min(v, target.limit), x)));
  }

  // The clip is looked up again: placing a new one may have reordered the playlist.
  auto* track = tssn::find_track(session.tracks, *track_id);
  auto& playlist = track->playlists[track->active_playlist].clips;
  const auto at = std::find_if(playlist.begin(), playlist.end(), [&](const tssn::Clip& c) { return c.id == clip_id; });
  if (at == playlist.end()) return std::unexpected(CommandError::internal(std::string(kStepCommand), "the step's clip was not placed"));
  tssn::Clip& clip = *at;
  std::uint64_t written = 0;
  if (!pitches.empty()) {
    const std::int64_t offset = base::saturating_sub(tx, time::samples_to_tick(session.tempo, clip.start, session.sample_rate));
    for (const auto pitch : pitches) {
      midi::Note note;
      note.start = offset;
      note.length = duration;
      note.pitch = pitch;
      note.velocity = velocity;
      note.release_velocity = 64;
      clip.content.sequence.notes.push_back(note);
      ++written;
    }
    midi::sequence_sort_events(clip.content.sequence);
  }
  if (base::saturating_add(clip.start, clip.length) < v) {
    const std::int64_t end =
        std::max(base::saturating_add(clip.start, 1), std::clamp(target.limit, -kStepPositionLimit, kStepPositionLimit));
    clip.length = end > clip.start ? std::min(base::saturating_sub(end, clip.start), kStepPositionLimit) : 1;
    if (clip.sync_point >= clip.length) clip.sync_point = 0;
    clip.fade_in.len = std::clamp<std::int64_t>(clip.fade_in.len, 0, clip.length);
    clip.fade_out.len = std::clamp<std::int64_t>(clip.fade_out.len, 0, clip.length);
  }
  if (advance) session.edit.selection = {v, v};
  Json result = Json::object();
  add_field(result, "clip", clip_id);
  add_field(result, "next", v);
  add_field(result, "notes", written);
  return result;
}

}  // namespace tessaphon::engine

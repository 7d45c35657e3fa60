#include "tessaphon/engine/cmd/track/midi_rtp_writing.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include <nlohmann/json.hpp>

#include "tessaphon/base/numeric.hpp"
#include "tessaphon/engine/core/arguments.hpp"
#include "tessaphon/engine/core/engine.hpp"
#include "tessaphon/midi/sequence.hpp"
#include "tessaphon/tssn/session_edit.hpp"

namespace tessaphon::engine {

namespace {

std::string rtp_prefix(std::uint64_t track) { return "rtp." + std::to_string(track) + "."; }

double stored_property_or(const tssn::EditState& edit, const std::string& key, double fallback, double least,
                 double greatest) {
  const auto found = edit.values.find(key);
  if (found == edit.values.end() || !std::isfinite(found->second)) return fallback;
  return std::clamp(found->second, least, greatest);
}

std::int64_t whole_toward_zero(double value) { return static_cast<std::int64_t>(std::trunc(value)); }

std::uint8_t rtp_clamped_byte(std::int64_t value, std::int64_t least) {
  return static_cast<std::uint8_t>(std::clamp<std::int64_t>(value, least, 127));
}

// The note length scaled by `percent`, halves away from zero, at least one tick.
std::int64_t scaled_length(std::int64_t length, double percent) {
  const double scaled = std::round(static_cast<double>(length) * percent / 100.0);
  constexpr double kTop = 9.2e18;  // below the largest 64-bit integer, so the conversion is defined
  if (scaled >= kTop) return std::numeric_limits<std::int64_t>::max();
  return std::max<std::int64_t>(1, static_cast<std::int64_t>(scaled));
}

std::int64_t delayed(std::int64_t tick, std::int64_t delay) {
  return std::max<std::int64_t>(0, base::saturating_add(tick, delay));
}

std::uint64_t apply_properties(midi::Sequence& sequence, const MidiRealTimeProperties& rtp) {
  for (midi::Note& note : sequence.notes) {
    note.start = delayed(note.start, rtp.delay);
    note.velocity = rtp_clamped_byte(note.velocity + rtp.velocity, 1);
    note.pitch = rtp_clamped_byte(note.pitch + rtp.transpose, 0);
    note.length = scaled_length(note.length, rtp.duration);
  }
  for (midi::CtrlEvent& event : sequence.ctrls) event.tick = delayed(event.tick, rtp.delay);
  midi::sequence_sort_events(sequence);
  return sequence.notes.size();
}

}  // namespace

MidiRealTimeProperties stored_midi_properties(const tssn::EditState& edit, std::uint64_t track) {
  const std::string prefix = rtp_prefix(track);
  MidiRealTimeProperties rtp;
  rtp.velocity = whole_toward_zero(stored_property_or(edit, prefix + "velocity", 0, -127, 127));
  rtp.transpose = whole_toward_zero(stored_property_or(edit, prefix + "transpose", 0, -127, 127));
  rtp.duration = stored_property_or(edit, prefix + "duration", 100, 1, 1000);
  rtp.delay = whole_toward_zero(stored_property_or(edit, prefix + "delay", 0, -10'000'000, 10'000'000));
  return rtp;
}

TrackOutcome track_write_midi_rtp_command(Engine& engine, const Json& params) {
  const auto targets = resolve_tracks(engine, "track.write_midi_rtp", params);
  if (!targets) return std::unexpected(targets.error());
  tssn::Session& session = engine.session_mut();
  std::uint64_t notes = 0;
  for (const std::uint64_t id : *targets) {
    const MidiRealTimeProperties rtp = stored_midi_properties(session.edit, id);
    const tssn::Track* seen = tssn::find_track(std::as_const(session.tracks), id);
    if (seen == nullptr || seen->active_playlist >= seen->playlists.size()) continue;
    tssn::Track& track = *tssn::find_track(session.tracks, id);
    for (tssn::Clip& clip : track.playlists[track.active_playlist].clips) {
      if (clip.content.kind == tssn::ClipContent::Kind::Midi) notes += apply_properties(clip.content.sequence, rtp);
    }
    const std::string prefix = rtp_prefix(id);
    std::erase_if(session.edit.values, [&](const auto& entry) { return entry.first.starts_with(prefix); });
  }
  Json answer = Json::object();
  add_field(answer, "notes", notes);
  return answer;
}

}  // namespace tessaphon::engine

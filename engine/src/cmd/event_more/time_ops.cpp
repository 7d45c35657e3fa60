// The time operations snapshot and MIDI track offsets. An offset plays a track's MIDI that many
// samples later (earlier when negative), within ten seconds either way.
#include "tessaphon/engine/cmd/event_more/time_ops.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include <nlohmann/json.hpp>

#include "tessaphon/engine/core/arguments.hpp"
#include "tessaphon/engine/core/engine.hpp"

namespace tessaphon::engine {

namespace {

double finite_value(const tssn::EditState& edit, std::string_view key) {
  const auto at = edit.values.find(key);
  return at != edit.values.end() && std::isfinite(at->second) ? at->second : 0.0;
}

std::string offset_key(std::uint64_t track) { return "midi.offset." + std::to_string(track); }

}  // namespace

Json time_ops_snapshot(const tssn::Session& session) {
  Json tempos = Json::array();
  for (const auto& e : session.tempo.tempos) {
    Json event = Json::object();
    add_field(event, "bpm", e.bpm);
    add_field(event, "tick", e.tick);
    tempos.push_back(std::move(event));
  }
  Json meters = Json::array();
  for (const auto& e : session.tempo.meters) {
    Json event = Json::object();
    add_field(event, "denominator", e.denominator);
    add_field(event, "numerator", e.numerator);
    add_field(event, "tick", e.tick);
    meters.push_back(std::move(event));
  }
  Json selection = Json::object();
  add_field(selection, "end", session.edit.selection.end);
  add_field(selection, "start", session.edit.selection.start);
  Json snapshot = Json::object();
  add_field(snapshot, "meters", std::move(meters));
  add_field(snapshot, "sample_rate", session.sample_rate);
  add_field(snapshot, "selection", std::move(selection));
  add_field(snapshot, "song_start", finite_value(session.edit, "song.start"));
  add_field(snapshot, "tempos", std::move(tempos));
  return snapshot;
}

EventMoreOutcome event_time_ops_window_command(Engine& engine, const Json&) {
  return time_ops_snapshot(engine.session());
}

EventMoreOutcome event_midi_track_offsets_command(Engine& engine, const Json& params) {
  constexpr std::string_view kCommand = "event.midi_track_offsets";
  const auto track = resolve_track_arg(engine, kCommand, params, "track");
  if (!track) return std::unexpected(track.error());
  const auto offset = parse_position_arg(engine, kCommand, params, "offset");
  if (!offset) return std::unexpected(offset.error());
  auto& session = engine.session_mut();
  if (*track && *offset) {
    const double limit = std::round(static_cast<double>(session.sample_rate) * 10.0);
    const double stored = std::clamp(static_cast<double>(**offset), -limit, limit);
    session.edit.values.insert_or_assign(offset_key(**track), stored);
  }
  Json offsets = Json::array();
  for (const auto& t : std::as_const(session.tracks)) {
    if (t.kind != tssn::TrackKind::Midi && t.kind != tssn::TrackKind::Instrument) continue;
    Json entry = Json::object();
    add_field(entry, "name", t.name);
    add_field(entry, "offset", finite_value(session.edit, offset_key(t.id)));
    add_field(entry, "track", t.id);
    offsets.push_back(std::move(entry));
  }
  Json result = Json::object();
  add_field(result, "offsets", std::move(offsets));
  return result;
}

}  // namespace tessaphon::engine

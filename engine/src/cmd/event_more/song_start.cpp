#include "tessaphon/engine/cmd/event_more/song_start.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include <nlohmann/json.hpp>

#include "tessaphon/base/numeric.hpp"
#include "tessaphon/engine/cmd/event/event_commands.hpp"
#include "tessaphon/engine/core/arguments.hpp"
#include "tessaphon/engine/core/engine.hpp"
#include "tessaphon/time/tempo_map.hpp"
#include "tessaphon/tssn/session_edit.hpp"

namespace tessaphon::engine {

namespace {

constexpr std::string_view kSongStartCommand = "event.move_song_start";

bool moves_with_the_grid(const tssn::Track& track) {
  if (!track.ticks_timebase) return false;
  switch (track.kind) {
    case tssn::TrackKind::Audio:
    case tssn::TrackKind::Midi:
    case tssn::TrackKind::Instrument:
    case tssn::TrackKind::Video: return true;
    default: return false;
  }
}

// The map with everything after tick 0 moved by `shift` ticks (never onto tick 0 or before);
// what was in force at tick 0 stays there.
std::expected<time::TempoMapData, time::TimeError> shifted_map(const time::TempoMapData& old, std::int64_t shift) {
  const time::MeterEvent opening = time::meter_at(old, 0);
  auto map = time::new_tempo_map(time::tempo_in_force(old, 0), opening.numerator, opening.denominator);
  if (!map) return map;
  const auto moved = [&](std::int64_t tick) { return std::max<std::int64_t>(1, base::saturating_add(tick, shift)); };
  for (const auto& e : old.tempos) {
    if (e.tick <= 0) continue;
    if (auto set = time::set_tempo_at(*map, moved(e.tick), e.bpm); !set) return std::unexpected(set.error());
  }
  for (const auto& e : old.meters) {
    if (e.tick <= 0) continue;
    if (auto set = time::set_meter_at(*map, moved(e.tick), e.numerator, e.denominator); !set)
      return std::unexpected(set.error());
  }
  return map;
}

}  // namespace

EventMoreOutcome event_move_song_start_command(Engine& engine, const Json& params) {
  const auto to = parse_position_arg(engine, kSongStartCommand, params, "to");
  if (!to) return std::unexpected(to.error());
  if (!*to) return std::unexpected(CommandError::bad_parameters(std::string(kSongStartCommand), "`to` required"));
  auto& session = engine.session_mut();
  const std::int64_t target = std::max<std::int64_t>(**to, 0);
  std::int64_t current = 0;
  if (const auto at = session.edit.values.find("song.start"); at != session.edit.values.end() && std::isfinite(at->second))
    current = base::trunc_to_i64(std::max(at->second, 0.0));
  Json result = Json::object();
  add_field(result, "song_start", target);
  if (target == current) {
    add_field(result, "moved", std::uint64_t{0});
    return result;
  }
  const std::int64_t shift = target - current;
  const double bpm = time::tempo_in_force(session.tempo, 0);
  const std::int64_t tick_shift =
      base::round_to_i64(static_cast<double>(shift) * bpm * 960.0 / (static_cast<double>(session.sample_rate) * 60.0));
  auto map = shifted_map(session.tempo, tick_shift);
  if (!map) return std::unexpected(tempo_error_to_command_error(kSongStartCommand, map.error()));
  session.tempo = std::move(*map);

  std::uint64_t moved = 0;
  for (std::size_t i = 0; i < session.tracks.size(); ++i) {
    const tssn::Track& reading = std::as_const(session.tracks)[i];
    if (!moves_with_the_grid(reading) || reading.active_playlist >= reading.playlists.size()) continue;
    auto& clips = session.tracks[i].playlists[reading.active_playlist].clips.mut();
    for (tssn::Clip& clip : clips) clip.start = std::max<std::int64_t>(0, base::saturating_add(clip.start, shift));
    std::stable_sort(clips.begin(), clips.end(), [](const tssn::Clip& a, const tssn::Clip& b) { return a.start < b.start; });
    moved += clips.size();
  }
  session.edit.values.insert_or_assign("song.start", static_cast<double>(target));
  add_field(result, "moved", moved);
  return result;
}

}  // namespace tessaphon::engine

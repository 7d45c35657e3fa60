#include "tessaphon/engine/cmd/track/track_flags.hpp"

#include <algorithm>
#include <optional>
#include <vector>

#include <nlohmann/json.hpp>

#include "tessaphon/engine/core/arguments.hpp"
#include "tessaphon/engine/core/engine.hpp"
#include "tessaphon/engine/session/track_lists.hpp"

namespace tessaphon::engine {

namespace {

// The boolean the arguments ask for, or nothing for a toggle.
std::optional<bool> requested_flag(const Json& params) {
  const Json* value = nullptr;
  if (params.is_object()) {
    for (const char* key : {"inactive", "hidden", "value"}) {
      if (params.contains(key)) {
        value = &params[key];
        break;
      }
    }
  }
  if (value == nullptr) value = param_get(params, "ticks");
  if (value == nullptr || !value->is_boolean()) return std::nullopt;
  return value->get<bool>();
}

}  // namespace

TrackOutcome set_track_flag(Engine& engine, const Json& params, std::string_view command, TrackFlag flag) {
  const auto targets = resolve_tracks(engine, command, params);
  if (!targets) return std::unexpected(targets.error());
  const auto requested = requested_flag(params);
  tssn::Session& session = engine.session_mut();
  const auto places = track_indices(session, *targets);
  bool value = true;
  if (requested) {
    value = *requested;
  } else {
    const auto& tracks = std::as_const(session.tracks);
    const bool all_on = places.size() == targets->size() &&
                        std::all_of(places.begin(), places.end(), [&](std::size_t at) { return tracks[at].*flag; });
    value = !all_on;
  }
  for (const std::size_t at : places) {
    if (std::as_const(session.tracks)[at].*flag != value) session.tracks[at].*flag = value;
  }
  Json answer = Json::object();
  add_field(answer, "value", value);
  add_field(answer, "tracks", std::span<const std::uint64_t>(*targets));
  return answer;
}

TrackOutcome track_make_inactive_command(Engine& engine, const Json& params) {
  return set_track_flag(engine, params, "track.make_inactive", &tssn::Track::inactive);
}

TrackOutcome track_hide_command(Engine& engine, const Json& params) {
  return set_track_flag(engine, params, "track.hide", &tssn::Track::hidden);
}

TrackOutcome track_pin_command(Engine& engine, const Json& params) {
  return set_track_flag(engine, params, "track.pin", &tssn::Track::pinned);
}

TrackOutcome track_freeze_command(Engine& engine, const Json& params) {
  return set_track_flag(engine, params, "track.freeze", &tssn::Track::frozen);
}

TrackOutcome track_timebase_command(Engine& engine, const Json& params) {
  return set_track_flag(engine, params, "track.timebase", &tssn::Track::ticks_timebase);
}

TrackOutcome track_bypass_inserts_command(Engine& engine, const Json& params) {
  const auto targets = resolve_tracks(engine, "track.bypass_inserts", params);
  if (!targets) return std::unexpected(targets.error());
  tssn::Session& session = engine.session_mut();
  const auto places = track_indices(session, *targets);
  const auto& tracks = std::as_const(session.tracks);
  bool value = false;
  if (const Json* given = param_get(params, "bypass"); given != nullptr && given->is_boolean()) {
    value = given->get<bool>();
  } else {
    value = places.size() != targets->size() ||
            std::any_of(places.begin(), places.end(), [&](std::size_t at) {
              const auto& inserts = tracks[at].mixer.inserts;
              return std::any_of(inserts.begin(), inserts.end(),
                                 [](const auto& slot) { return slot && !slot->bypass; });
            });
  }
  for (const std::size_t at : places) {
    const auto& inserts = tracks[at].mixer.inserts;
    const bool changes = std::any_of(inserts.begin(), inserts.end(),
                                     [&](const auto& slot) { return slot && slot->bypass != value; });
    if (!changes) continue;
    for (auto& slot : session.tracks[at].mixer.inserts) {
      if (slot) slot->bypass = value;
    }
  }
  Json answer = Json::object();
  add_field(answer, "bypass", value);
  return answer;
}

}  // namespace tessaphon::engine

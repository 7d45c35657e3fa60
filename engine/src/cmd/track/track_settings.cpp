#include "tessaphon/engine/cmd/track/track_settings.hpp"

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "tessaphon/engine/core/arguments.hpp"
#include "tessaphon/engine/core/engine.hpp"
#include "tessaphon/engine/session/track_lists.hpp"

namespace tessaphon::engine {

TrackOutcome track_folder_toggle_command(Engine& engine, const Json& params) {
  constexpr std::string_view kCommand = "track.folder_toggle";
  const auto id = required_track_arg(engine, kCommand, params);
  if (!id) return std::unexpected(id.error());
  const Json* open = param_get(params, "open");
  tssn::Session& session = engine.session_mut();
  const auto at = track_position(std::as_const(session.tracks), *id);
  if (!at) return std::unexpected(track_error(kCommand, "no track"));
  const bool value = open != nullptr && open->is_boolean() ? open->get<bool>()
                                                           : !std::as_const(session.tracks)[*at].folder_open;
  session.tracks[*at].folder_open = value;
  Json answer = Json::object();
  add_field(answer, "open", value);
  return answer;
}

TrackOutcome track_vca_command(Engine& engine, const Json& params) {
  constexpr std::string_view kCommand = "track.vca";
  const auto targets = resolve_tracks(engine, kCommand, params);
  if (!targets) return std::unexpected(targets.error());
  std::optional<std::uint64_t> vca;
  const Json* given = param_get(params, "vca");
  if (given != nullptr && !given->is_null()) {
    const auto named = resolve_track_arg(engine, kCommand, params, "vca");
    if (!named) return std::unexpected(named.error());
    if (*named) {
      const auto at = track_position(engine.session().tracks, **named);
      if (!at || engine.session().tracks[*at].kind != tssn::TrackKind::Vca)
        return std::unexpected(track_error(kCommand, "`vca` must be a VCA Master track"));
      vca = **named;
    }
  }
  tssn::Session& session = engine.session_mut();
  for (const std::size_t at : track_indices(session, *targets)) session.tracks[at].mixer.vca = vca;
  Json answer = Json::object();
  add_field(answer, "vca", vca);
  return answer;
}

TrackOutcome track_elastic_command(Engine& engine, const Json& params) {
  const auto targets = resolve_tracks(engine, "track.elastic", params);
  if (!targets) return std::unexpected(targets.error());
  std::optional<std::string> algorithm;
  if (const auto text = param_str(params, "algorithm"); text && *text != "none") algorithm = std::string(*text);
  tssn::Session& session = engine.session_mut();
  for (const std::size_t at : track_indices(session, *targets)) session.tracks[at].elastic = algorithm;
  Json answer = Json::object();
  add_field(answer, "algorithm", algorithm);
  return answer;
}

TrackOutcome track_scroll_to_command(Engine& engine, const Json& params) {
  const auto id = required_track_arg(engine, "track.scroll_to", params);
  if (!id) return std::unexpected(id.error());
  engine.session_mut().edit.selected_tracks = {*id};
  Json answer = Json::object();
  add_field(answer, "track", *id);
  return answer;
}

TrackOutcome track_set_record_to_input_only_command(Engine& engine, const Json&) {
  tssn::Session& session = engine.session_mut_live();
  std::uint64_t armed = 0;
  for (std::size_t at = 0; at < session.tracks.size(); ++at) {
    if (!std::as_const(session.tracks)[at].mixer.record_arm) continue;
    session.tracks[at].mixer.input_monitor = true;
    ++armed;
  }
  Json answer = Json::object();
  add_field(answer, "tracks", armed);
  return answer;
}

TrackOutcome track_clear_clip_indicators_command(Engine&, const Json&) {
  // The indicators live in the windows' meters; the session holds nothing to clear.
  Json answer = Json::object();
  add_field(answer, "cleared", true);
  return answer;
}

TrackOutcome track_object_command(Engine& engine, const Json& params) {
  const auto targets = resolve_tracks(engine, "track.object", params);
  if (!targets) return std::unexpected(targets.error());
  std::optional<bool> requested;
  if (const Json* given = param_get(params, "object"); given != nullptr && given->is_boolean())
    requested = given->get<bool>();
  tssn::Session& session = engine.session_mut();
  Json list = Json::array();
  for (const std::uint64_t id : *targets) {
    const std::string key = "object." + std::to_string(id);
    const bool now = session.edit.flags.contains(key);
    const bool value = requested.value_or(!now);
    if (value) {
      session.edit.flags.insert(key);
    } else {
      session.edit.flags.erase(key);
    }
    Json entry = Json::object();
    add_field(entry, "track", id);
    add_field(entry, "object", value);
    list.push_back(std::move(entry));
  }
  Json answer = Json::object();
  add_field(answer, "tracks", std::move(list));
  return answer;
}

}  // namespace tessaphon::engine

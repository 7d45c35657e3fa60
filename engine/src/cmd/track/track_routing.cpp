#include "tessaphon/engine/cmd/track/track_routing.hpp"

#include <nlohmann/json.hpp>

#include "tessaphon/base/utf8.hpp"
#include "tessaphon/engine/core/arguments.hpp"
#include "tessaphon/engine/core/engine.hpp"
#include "tessaphon/engine/inspect/record_json.hpp"
#include "tessaphon/engine/session/track_lists.hpp"
#include "tessaphon/tssn/channel_format.hpp"
#include "tessaphon/tssn/mixer.hpp"
#include "tessaphon/tssn/session_edit.hpp"

namespace tessaphon::engine {

namespace {

constexpr std::string_view kRouteCommand = "track.route";

TrackOutcome set_route(Engine& engine, const Json& params, std::string_view key) {
  const auto targets = resolve_tracks(engine, kRouteCommand, params);
  if (!targets) return std::unexpected(targets.error());
  const auto text = param_str(params, key);
  if (!text) return std::unexpected(track_error(kRouteCommand, "`" + std::string(key) + "` required"));
  const bool create_bus = param_bool_or(params, "create_bus", true);
  tssn::Session& session = engine.session_mut();
  const auto places = track_indices(session, *targets);
  tssn::ChannelFormat bus_format{tssn::ChannelVariant::Stereo};
  if (!places.empty()) {
    const tssn::Track& first = std::as_const(session.tracks)[places.front()];
    if (first.kind == tssn::TrackKind::Aux) bus_format = first.format;
  }
  const auto route = route_from_text(session, *text, create_bus, bus_format);
  if (!route) return std::unexpected(track_error(kRouteCommand, route.error()));
  for (const std::size_t at : places) {
    tssn::Mixer& mixer = session.tracks[at].mixer;
    (key == "input" ? mixer.input : mixer.output) = *route;
  }
  Json answer = Json::object();
  add_field(answer, key, to_json_value(*route));
  return answer;
}

}  // namespace

std::expected<tssn::OutputTarget, std::string> route_from_text(tssn::Session& session, std::string_view text,
                                                               bool create_bus, tssn::ChannelFormat bus_format) {
  const std::string lower = base::ascii_lower(text);
  if (lower.empty() || lower == "none" || lower == "no input" || lower == "no output")
    return tssn::OutputTarget::none();
  if (lower == "main" || lower == "master" || lower == "out 1-2") return tssn::OutputTarget::main();
  if (const tssn::Bus* bus = tssn::find_bus_by_name(session, text)) return tssn::OutputTarget::to_bus(bus->id);
  if (create_bus && !lower.starts_with("in ") && !text.starts_with("MIDI:")) {
    const auto bus = tssn::ensure_bus(session, text, bus_format);
    if (!bus) return std::unexpected(bus.error());
    return tssn::OutputTarget::to_bus(*bus);
  }
  return tssn::OutputTarget::to_hardware(std::string(text));
}

TrackOutcome track_input_command(Engine& engine, const Json& params) { return set_route(engine, params, "input"); }

TrackOutcome track_output_command(Engine& engine, const Json& params) {
  return set_route(engine, params, "output");
}

TrackOutcome track_change_width_command(Engine& engine, const Json& params) {
  constexpr std::string_view kCommand = "track.change_width";
  const auto targets = resolve_tracks(engine, kCommand, params);
  if (!targets) return std::unexpected(targets.error());
  const auto text = param_str(params, "format");
  const auto format = text ? tssn::parse_channel_format(*text) : std::nullopt;
  if (!format) return std::unexpected(track_error(kCommand, "`format` required"));
  tssn::Session& session = engine.session_mut();
  for (const std::size_t at : track_indices(session, *targets)) {
    tssn::Track& track = session.tracks[at];
    track.format = *format;
    track.mixer.pan = tssn::new_mixer(*format).pan;
  }
  Json answer = Json::object();
  add_field(answer, "format", to_json_value(*format));
  return answer;
}

}  // namespace tessaphon::engine

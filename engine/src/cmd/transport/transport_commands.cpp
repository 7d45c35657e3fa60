// The transport family: commands that queue requests for the app shell to carry out against
// playback, or move the playhead and edit selection and then queue a locate.
#include <algorithm>
#include <cmath>
#include <expected>

#include <nlohmann/json.hpp>

#include "tessaphon/base/numeric.hpp"
#include "tessaphon/engine/core/arguments.hpp"
#include "tessaphon/engine/core/availability.hpp"
#include "tessaphon/engine/catalog/command_catalog.hpp"
#include "tessaphon/engine/core/engine.hpp"
#include "tessaphon/tssn/session_edit.hpp"

namespace tessaphon::engine {

namespace {

using Result = std::expected<Json, CommandError>;

// The longest step of rewind and fast forward, in seconds.
constexpr double kMaxStepSeconds = 86400.0;

Result request(Engine& engine, TransportRequestKind kind, std::int64_t position = 0) {
  engine.transport_requests.push_back(TransportRequest{kind, position});
  return Json::object();
}

// Moves the playhead to `at`; the edit selection stays when it is a range that holds `at`,
// otherwise it becomes an insertion point there.
Result locate(Engine& engine, std::int64_t at) {
  tssn::EditState& edit = engine.session_mut().edit;
  edit.playhead = at;
  const tssn::Range kept = edit.selection;
  if (!(kept.start < kept.end && kept.start <= at && at < kept.end)) edit.selection = {at, at};
  engine.transport_requests.push_back(TransportRequest{TransportRequestKind::Locate, at});
  Json answer = Json::object();
  answer["at"] = at;
  return answer;
}

// Where rewind and fast forward step from: the playing position, else the selection start.
std::int64_t step_base(const Engine& engine) {
  return engine.transport.playing ? engine.transport.position : engine.session().edit.selection.start;
}

// A finite "seconds" held within 0 ... one day, else 1 second; in samples at the session rate.
std::int64_t step_samples(const Engine& engine, const Json& params) {
  double seconds = 1.0;
  if (const Json* given = param_get(params, "seconds"); given != nullptr && given->is_number()) {
    const double value = given->get<double>();
    if (std::isfinite(value)) seconds = value;
  }
  seconds = std::clamp(seconds, 0.0, kMaxStepSeconds);
  return base::round_to_i64(seconds * static_cast<double>(engine.session().sample_rate));
}

Result play(Engine& engine, const Json& params) {
  auto from = parse_position_arg(engine, "transport.play", params, "from");
  if (!from) return std::unexpected(std::move(from.error()));
  if (!*from) return request(engine, TransportRequestKind::Play);
  return request(engine, TransportRequestKind::PlayFrom, std::max<std::int64_t>(**from, 0));
}

Result stop(Engine& engine, const Json&) { return request(engine, TransportRequestKind::Stop); }
Result toggle(Engine& engine, const Json&) { return request(engine, TransportRequestKind::Toggle); }
Result record(Engine& engine, const Json&) { return request(engine, TransportRequestKind::Record); }
Result pause(Engine& engine, const Json&) { return request(engine, TransportRequestKind::Pause); }
Result half_speed(Engine& engine, const Json&) {
  return request(engine, TransportRequestKind::HalfSpeed);
}
Result play_selection(Engine& engine, const Json&) {
  return request(engine, TransportRequestKind::PlaySelection);
}

Result return_to_zero(Engine& engine, const Json&) { return locate(engine, 0); }

Result go_to_end(Engine& engine, const Json&) {
  return locate(engine, tssn::session_content_end(engine.session()));
}

Result rewind(Engine& engine, const Json& params) {
  const std::int64_t to = base::saturating_sub(step_base(engine), step_samples(engine, params));
  return locate(engine, std::max<std::int64_t>(to, 0));
}

Result fast_forward(Engine& engine, const Json& params) {
  // No upper bound, but a sum past the largest position stops there instead of wrapping round.
  return locate(engine, base::saturating_add(step_base(engine), step_samples(engine, params)));
}

Result locate_command(Engine& engine, const Json& params) {
  auto at = parse_position_arg(engine, "transport.locate", params, "at");
  if (!at) return std::unexpected(std::move(at.error()));
  if (!*at) return std::unexpected(CommandError::bad_parameters("transport.locate", "`at` required"));
  return locate(engine, std::max<std::int64_t>(**at, 0));
}

Result status(Engine& engine, const Json&) { return transport_state_json(engine.transport); }

constexpr CommandSpec transport_row(std::optional<std::string_view> shortcut, std::string_view id,
                          std::string_view title, MenuPath menu, std::string_view params,
                          CommandHandler run) {
  return command_row(shortcut, id, title, menu, params, always_available, CommandFlags::Journaled,
                     run);
}

constexpr CommandSpec kTransportRows[] = {
    transport_row("Space", "transport.play", "Play", {}, "{from?: position}", play),
    transport_row("Space", "transport.stop", "Stop", {}, "{}", stop),
    transport_row("Space", "transport.toggle", "Play/Stop", {}, "{}", toggle),
    transport_row("Cmd+Space", "transport.record", "Record", {}, "{}", record),
    transport_row(std::nullopt, "transport.pause", "Pause", {}, "{}", pause),
    transport_row("Shift+Space", "transport.half_speed", "Half-Speed Playback", {}, "{}", half_speed),
    transport_row("Alt+[", "transport.play_selection", "Play Edit", {"Edit", "Selection"}, "{}", play_selection),
    transport_row("Home", "transport.rtz", "Return to Zero", {}, "{}", return_to_zero),
    transport_row("End", "transport.go_to_end", "Go to End", {}, "{}", go_to_end),
    transport_row(std::nullopt, "transport.rewind", "Rewind", {}, "{seconds?: 1}", rewind),
    transport_row(std::nullopt, "transport.fast_forward", "Fast Forward", {}, "{seconds?: 1}", fast_forward),
    transport_row(std::nullopt, "transport.locate", "Locate", {}, "{at: position}", locate_command),
    transport_row(std::nullopt, "transport.status", "Transport Status", {}, "{}", status),
};

}  // namespace

std::span<const CommandSpec> transport_command_list() { return kTransportRows; }

}  // namespace tessaphon::engine

// Inspection and listing requests: commands that report on the engine and change nothing.
#include <span>

#include <nlohmann/json.hpp>

#include "tessaphon/base/utf8.hpp"
#include "tessaphon/dsp/plugins/plugin_descriptor.hpp"
#include "tessaphon/engine/catalog/command_catalog.hpp"
#include "tessaphon/engine/catalog/command_listing.hpp"
#include "tessaphon/engine/catalog/menu_catalog.hpp"
#include "tessaphon/engine/core/arguments.hpp"
#include "tessaphon/engine/core/availability.hpp"
#include "tessaphon/engine/core/engine.hpp"
#include "tessaphon/engine/core/target_gathering.hpp"
#include "tessaphon/engine/inspect/inspect.hpp"
#include "tessaphon/engine/inspect/plugin_records.hpp"
#include "tessaphon/tssn/session_edit.hpp"
#include "tessaphon/tssn/snapping.hpp"

namespace tessaphon::engine {

namespace {

CommandError query_refusal(std::string_view command, std::string message) {
  return CommandError::bad_parameters(std::string(command), std::move(message));
}

std::expected<Json, CommandError> inspect_session_command(Engine& engine, const Json& args) {
  return inspect_session_json(engine, args);
}

std::expected<Json, CommandError> inspect_track_command(Engine& engine, const Json& args) {
  constexpr std::string_view kCommand = "track.inspect";
  auto id = resolve_track_arg(engine, kCommand, args, "track");
  if (!id) return std::unexpected(std::move(id.error()));
  if (!*id) return std::unexpected(query_refusal(kCommand, "`track` required"));
  const tssn::Track* track = tssn::find_track(engine.session().tracks, **id);
  if (track == nullptr) return std::unexpected(query_refusal(kCommand, "no such track"));
  return inspect_track(engine.session(), *track, InspectDetail::Full);
}

std::expected<Json, CommandError> inspect_clip_command(Engine& engine, const Json& args) {
  constexpr std::string_view kCommand = "clip.inspect";
  const Json* given = param_get(args, "clip");
  const auto id = given != nullptr ? json_id(*given) : std::nullopt;
  if (!id) return std::unexpected(query_refusal(kCommand, "`clip` required"));
  auto clip = inspect_clip_by_id(engine.session(), *id);
  if (!clip) return std::unexpected(query_refusal(kCommand, "no such clip"));
  return std::move(*clip);
}

// Every catalogue record in order, with whether it can run on the engine as it is now. A string
// filter, lowered (ASCII letters only), keeps records whose id or lowered title contains it.
std::expected<Json, CommandError> list_commands(Engine& engine, const Json& args) {
  std::optional<std::string> filter;
  if (args.is_object()) {
    const auto it = args.find("filter");
    if (it != args.end() && it->is_string()) filter = base::ascii_lower(it->get<std::string>());
  }
  Json entries = Json::array();
  for (const CommandSpec& spec : force_command_catalog()) {
    if (!shortcut_filter(filter ? std::optional<std::string_view>(*filter) : std::nullopt, spec))
      continue;
    const std::optional<std::string> reason =
        spec.available != nullptr ? spec.available(engine) : std::nullopt;
    entries.push_back(command_listing_entry(spec, reason));
  }
  return entries;
}

std::expected<Json, CommandError> undo_history_command(Engine& engine, const Json&) {
  Json titles = Json::array();
  for (const UndoEntry& entry : engine.undo_stack) titles.push_back(entry.title);
  Json answer = Json::object();
  add_field(answer, "can_redo", !engine.redo_stack.empty());
  add_field(answer, "undo", std::move(titles));
  return answer;
}

std::expected<Json, CommandError> list_plugins_command(Engine&, const Json&) {
  Json rows = Json::array();
  for (const dsp::PluginDescriptor& descriptor : dsp::builtin_descriptors()) rows.push_back(plugin_row(descriptor));
  return rows;
}

std::expected<Json, CommandError> format_time_command(Engine& engine, const Json& args) {
  auto at = parse_position_arg(engine, "session.format_time", args, "at");
  if (!at) return std::unexpected(std::move(at.error()));
  const tssn::Session& session = engine.session();
  const auto text = param_str(args, "format");
  const time::TimeFormat format =
      (text ? time::parse_time_format(*text) : std::nullopt).value_or(session.edit.main_counter);
  Json answer = Json::object();
  add_field(answer, "text", tssn::format_session_time(session, at->value_or(0), format));
  return answer;
}

constexpr CommandFlags kQuery = CommandFlags::Neither;

constexpr CommandSpec kQueryRows[] = {
    command_row(std::nullopt, "session.inspect", "Inspect Session", {}, "{detail?: summary|full}",
                always_available, kQuery, inspect_session_command),
    command_row(std::nullopt, "track.inspect", "Inspect Track", {}, "{track}", require_tracks, kQuery,
                inspect_track_command),
    command_row(std::nullopt, "clip.inspect", "Inspect Clip", {}, "{clip}", always_available, kQuery,
                inspect_clip_command),
    command_row(std::nullopt, "engine.commands", "List Commands", {}, "{filter?}", always_available, kQuery,
                list_commands),
    command_row(std::nullopt, "engine.history", "Undo History", {"Window"}, "{}", always_available, kQuery,
                undo_history_command),
    command_row(std::nullopt, "engine.plugins", "List Plugins", {}, "{}", always_available, kQuery,
                list_plugins_command),
    command_row(std::nullopt, "engine.parity", "Parity Report", {}, "{}", always_available, kQuery,
                engine_parity_command),
    command_row(std::nullopt, "session.format_time", "Format Time", {},
                "{at: samples, format?: bars_beats|min_secs|timecode|feet_frames|samples}", always_available,
                kQuery, format_time_command),
};

}  // namespace

std::span<const CommandSpec> query_command_list() { return kQueryRows; }

}  // namespace tessaphon::engine

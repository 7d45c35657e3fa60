#include "tessaphon/engine/cmd/file/session_info_commands.hpp"

#include <span>

#include <nlohmann/json.hpp>

#include "tessaphon/engine/catalog/command_catalog.hpp"
#include "tessaphon/engine/core/availability.hpp"
#include "tessaphon/engine/inspect/inspect.hpp"

namespace tessaphon::engine {

std::expected<Json, CommandError> file_get_info_command(Engine& engine, const Json&) {
  return inspect_session(engine, InspectDetail::Summary);
}

std::expected<Json, CommandError> app_quit_command(Engine&, const Json&) {
  Json answer = Json::object();
  add_field(answer, "quit", true);
  return answer;
}

namespace {

// The file family's rows that run today; the session, import and export rows join them, in
// their places before these two, when they are built.
constexpr CommandSpec kFileRows[] = {
    command_row(std::nullopt, "file.get_info", "Get Info...", {"File"}, "{}", always_available, CommandFlags::Neither,
                file_get_info_command),
    command_row("Cmd+Q", "app.quit", "Quit", {}, "{}", always_available, CommandFlags::Journaled, app_quit_command),
};

}  // namespace

std::span<const CommandSpec> file_command_list() { return kFileRows; }

}  // namespace tessaphon::engine
